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

// A line of the generated text list, its escapes (\\n, \\\\) read back.
std::string list_key_text(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            out += line[i + 1] == 'n' ? '\n' : line[i + 1];
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// Whether the sources hold a text as a whole literal, or as a sentence of one: after its opening quote
// or another sentence's mark and space, and before its closing quote or, when it ends a sentence, a space.
bool literal_or_sentence(const std::string& sources, const std::string& text) {
    const bool sentence = !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
    for (size_t at = sources.find(text); at != std::string::npos; at = sources.find(text, at + 1)) {
        const bool opens = (at >= 1 && sources[at - 1] == '"') ||
                           (at >= 2 && sources[at - 1] == ' ' && (sources[at - 2] == '.' || sources[at - 2] == '!' ||
                                                                  sources[at - 2] == '?'));
        const size_t end = at + text.size();
        const bool closes = end < sources.size() && (sources[end] == '"' || (sentence && sources[end] == ' '));
        if (opens && closes) return true;
    }
    return false;
}

TEST_F(ShippedLang, EveryEntryIsATextOfTheGame) {
    // The texts the game translates, as the build lists them: sentences of longer texts and the
    // wordings of counted texts included.
    std::string list;
    ASSERT_TRUE(file_read_all(std::string(TV_BINARY_DIR) + "/lang/texts.txt", &list)) << "no generated text list";
    std::set<std::string> listed;
    for (const std::string& line : text_lines(list))
        if (!line.empty()) listed.insert(list_key_text(line));
    ASSERT_GT(listed.size(), 1500u);
    // The sources of the game, for the words templates capture (item and place words), which the list
    // does not hold on their own.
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
    for (const PoEntry& e : po_parse(catalogue(codes.at(0)))) {
        if (e.msgid.empty() || listed.count(e.msgid)) continue;
        // Not listed: a word that templates capture, a literal of the sources or a sentence of one (the
        // lookup takes a text sentence by sentence), or a template the scan cannot build, each of whose
        // literal pieces the sources hold.
        if (placeholders(e.msgid).empty()) {
            EXPECT_TRUE(literal_or_sentence(sources, c_escaped(e.msgid))) << "not in the game: " << e.msgid;
            continue;
        }
        size_t start = 0;
        for (size_t i = 0; i <= e.msgid.size(); ++i) {
            if (i < e.msgid.size() && e.msgid[i] != '{') continue;
            const std::string piece = text_trim(e.msgid.substr(start, i - start));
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

// Texts the game builds at run time (as its own tests pin them) translate as whole templates: the
// words put in come back translated, an article before a name dropped, and no English wording is left.
TEST_F(ShippedLang, BuiltTextsTranslateAsWholeTemplates) {
    struct Case {
        const char* text;
        std::vector<const char*> words;  // translated on their own, found in the result
        const char* english;             // a wording of the template that must be gone
    };
    const Case cases[] = {
        {"Fresh huge elk tracks, heading west.", {"Fresh", "huge elk", "west"}, "tracks"},
        {"Recent red fox tracks.", {"Recent", "red fox"}, "tracks"},
        {"Take the burnt Yarrow tea   (2 of 2 on)", {"Yarrow tea"}, "Take the"},
        {"Take the Boiled water   (1 of 2 on)", {"Boiled water"}, "Take the"},
        {"campers say the Silver Fox hunts in the forest north of camp after dark.", {"the Silver Fox", "north"}, "of camp"},
        {"they say the Ghost Elk keeps on the meadows east of camp this week", {"the Ghost Elk", "east"}, "meadows"},
        {"Your best frame ever of an elk is one for the wall at 90.", {"elk", "one for the wall"}, "an elk"},
        {"Your best frame of a mule deer is still the one on your wall, good at 56. Ada thinks you can beat it.",
         {"mule deer", "good"}, "a mule deer"},
        {"Take a photo of a mule deer at 70/100 or better", {"mule deer"}, "or better"},
        {"Ada wants a photograph of an elk she could hang on the wall.", {"elk"}, "photograph"},
        {"Your longest run of nights out is 6; this stretch will ask for more.", {}, "stretch"},
        {"Tavrin Vero closed unexpectedly (code 3). If it happens again, rescue mode starts it with safe graphics "
         "settings; nothing is saved unless you keep them.",
         {}, "rescue mode"},
    };
    for (const std::string& c : codes) {
        lang_select(c.c_str());
        ASSERT_EQ(lang_code, c);
        for (const Case& k : cases) {
            const std::string out = translate(k.text);
            EXPECT_EQ(out.find(k.english), std::string::npos) << c << ": " << k.text << " -> " << out;
            for (const char* w : k.words) {
                EXPECT_STRNE(translate(w), w) << c << ": " << w;
                EXPECT_NE(out.find(translate(w)), std::string::npos) << c << ": " << k.text << " -> " << out;
            }
        }
    }
}
