// The shipped catalogues in the generated asset tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "render3d/scene/font.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/lang.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

const std::string kRun = TV_RUN_DIR;

struct ShippedLang : ::testing::Test {
    TmpDir home{"langassets"};
    EnvGuard app{"APPDATA", home.path.c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};
    std::string cwd;
    std::vector<std::string> codes;

    void SetUp() override {
        char buf[4096];
        cwd = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_EQ(chdir(kRun.c_str()), 0);
        dev_switch_state = -1;
        std::string list;
        ASSERT_TRUE(file_read_all("assets/lang/languages.txt", &list)) << "the asset tree has no languages.txt";
        for (const std::string& line : text_lines(list)) {
            const std::string c = text_trim(line);
            if (!c.empty() && c[0] != '#') codes.push_back(c);
        }
        lang_list = LangList{};
    }
    void TearDown() override {
        lang_select("en");
        lang_list = LangList{};
        EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    std::string catalogue(const std::string& code) { return file_read_text("assets/lang/" + code + ".po"); }
};

std::multiset<std::string> placeholders(const std::string& s) {
    std::multiset<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '{') continue;
        size_t j = i + 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') j++;
        if (j > i + 1 && j < s.size() && s[j] == '}') out.insert(s.substr(i, j + 1 - i));
    }
    return out;
}

std::set<int32_t> code_points(const std::string& s) {
    std::set<int32_t> out;
    for (int32_t i = 0, n = (int32_t)s.size(); i < n;) {
        int32_t len = 1;
        out.insert(text_decode_char(s.c_str(), i, n, &len));
        i += len > 0 ? len : 1;
    }
    return out;
}

// A text as it stands inside a C++ string literal.
std::string c_escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

TEST_F(ShippedLang, ListedNamedAndPassingMsgfmt) {
    ASSERT_FALSE(codes.empty());
    lang_list_load();
    EXPECT_EQ(lang_count(), (int)codes.size() + 1);
    for (const std::string& c : codes) {
        const int at = lang_index(c);
        ASSERT_GT(at, 0) << c;
        EXPECT_NE(lang_name_at(at), c) << c << " has no X-Language-Name";
        EXPECT_EQ(lang_list.fonts[(size_t)at], "") << c;  // the default font covers every shipped text
    }
    if (system("command -v msgfmt >/dev/null 2>&1") != 0) GTEST_SKIP() << "msgfmt is not installed";
    for (const std::string& c : codes) {
        const tvtest::CmdRun r = tvtest::run_command("msgfmt --check -o /dev/null assets/lang/" + c + ".po 2>&1");
        EXPECT_EQ(r.rc, 0) << c << ": " << r.out;
        EXPECT_EQ(r.out, "") << c;
    }
}

TEST_F(ShippedLang, EveryCatalogueCoversTheSameTexts) {
    std::set<std::string> first;
    for (size_t k = 0; k < codes.size(); ++k) {
        std::set<std::string> ids;
        for (const PoEntry& e : po_parse(catalogue(codes[k]))) {
            if (e.msgid.empty()) continue;
            EXPECT_FALSE(e.msgstr.empty()) << codes[k] << ": " << e.msgid;
            EXPECT_EQ(placeholders(e.msgid), placeholders(e.msgstr)) << codes[k] << ": " << e.msgid;
            EXPECT_TRUE(ids.insert(e.msgid).second) << codes[k] << " repeats " << e.msgid;
        }
        if (k == 0) {
            first = ids;
        } else {
            EXPECT_EQ(ids, first) << codes[k] << " and " << codes[0] << " differ";
        }
    }
}

TEST_F(ShippedLang, TheGameTextsAreTranslatedAndTheFontHasTheirLetters) {
    std::string font;
    ASSERT_TRUE(file_read_all("assets/kit/font/font.json", &font));
    std::set<int32_t> glyphs;
    const Val codes_json = json_object_get(json_parse(font), "codes");
    for (int i = 0; i < json_len(codes_json); ++i) glyphs.insert(json_as_int(json_at(codes_json, i)));
    ASSERT_GT(glyphs.size(), 200u);

    for (const std::string& c : codes) {
        lang_select(c.c_str());
        ASSERT_EQ(lang_code, c);
        std::set<std::string> ids;
        for (const PoEntry& e : po_parse(catalogue(c))) ids.insert(e.msgid);
        for (int n = 0; n < ACTION_COUNT; ++n) EXPECT_TRUE(ids.count(action_name(n))) << c << ": " << action_name(n);
        EXPECT_STRNE(translate("Forward"), "Forward") << c;
        EXPECT_STRNE(translate("Every 15 min"), "Every 15 min") << c;
        EXPECT_NE(std::string(translate("Every 15 min")).find("15"), std::string::npos) << c;
        EXPECT_STRNE(translate("key 151"), "key 151") << c;
        for (const PoEntry& e : po_parse(catalogue(c))) {
            if (e.msgid.empty()) continue;
            for (int32_t cp : code_points(e.msgstr))
                EXPECT_TRUE(glyphs.count(cp)) << c << ": no glyph U+" << std::hex << cp << " for " << e.msgstr;
        }
    }
}

TEST_F(ShippedLang, EveryEntryIsATextOfTheGame) {
    // The sources of the game, to look each English text up in.
    std::string sources;
    for (const char* dir : {"runtime", "platform", "render3d", "ui", "game", "party", "services"}) {
        const tvtest::CmdRun r =
            tvtest::run_command(std::string("cat $(find '") + TV_SOURCE_DIR + "/" + dir + "' -name '*.cpp') 2>/dev/null");
        sources += r.out;
    }
    ASSERT_GT(sources.size(), 10000u);
    // Adjacent string literals on separate lines are one text.
    std::string joined;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i] == '"') {
            size_t j = i + 1;
            bool line = false;
            while (j < sources.size() && (sources[j] == ' ' || sources[j] == '\n')) line |= sources[j++] == '\n';
            if (line && j < sources.size() && sources[j] == '"') {
                i = j;
                continue;
            }
        }
        joined += sources[i];
    }
    sources.swap(joined);
    // The list of texts the build scanned: one key a line, line feeds and backslashes escaped.
    std::set<std::string> listed;
    std::string list;
    if (file_read_all(std::string(TV_BINARY_DIR) + "/lang/texts.txt", &list))
        for (const std::string& key : text_lines(list)) {
            std::string text;
            for (size_t i = 0; i < key.size(); ++i)
                text += key[i] == '\\' && i + 1 < key.size() ? (key[++i] == 'n' ? '\n' : key[i]) : key[i];
            listed.insert(text);
        }
    for (const PoEntry& e : po_parse(catalogue(codes.at(0)))) {
        if (e.msgid.empty()) continue;
        if (placeholders(e.msgid).empty()) {
            // A literal of the sources, or a text the generated list keys apart from its literal (a
            // sentence of a paragraph, the action of a use prompt).
            const bool literal = sources.find("\"" + c_escaped(e.msgid) + "\"") != std::string::npos;
            EXPECT_TRUE(literal || listed.count(e.msgid)) << "not in the game: " << e.msgid;
            continue;
        }
        // A template: listed, or each literal piece the game puts around its values in the sources.
        if (listed.count(e.msgid)) continue;
        size_t start = 0;
        for (size_t i = 0; i <= e.msgid.size(); ++i) {
            if (i < e.msgid.size() && e.msgid[i] != '{') continue;
            const std::string piece = e.msgid.substr(start, i - start);
            if (piece.size() >= 2) {
                EXPECT_NE(sources.find(c_escaped(piece)), std::string::npos) << "not in the game: " << e.msgid;
            }
            size_t close = e.msgid.find('}', i);
            if (close == std::string::npos) break;
            start = close + 1;
            i = close;
        }
    }
}
