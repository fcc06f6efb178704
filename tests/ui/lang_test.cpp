/*
 * Checks how catalogues are found, parsed and used to translate interface texts. The fixture gives
 * each test an empty working folder and user folder; tests write catalogues there, or into a pack,
 * build the list and select a code. The parser and lookup tests skip the list and load catalogue
 * text directly through catalogue(). The language list, the loaded catalogue, the translation
 * cache and the developer switch are global, so the fixture resets the list and the switch around
 * each test and goes back to English at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/pack.h"
#include "runtime/packwrite.h"
#include "runtime/userdir.h"
#include "selftest/test_tongue.h"
#include "support/tmpdir.h"
#include "ui/lang.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// The test tongue exactly as the self-test writes it.
constexpr const char* kZz = selftest_zz_po;

// A scratch working folder (for assets/lang) and user data folder (for lang/).
struct LangTest : ::testing::Test {
    // Declared first because the APPDATA guard below is built from its path. Destruction runs in
    // reverse, so the environment is restored before the folder object goes.
    TmpDir tmp{"lang"};
    EnvGuard app{"APPDATA", (tmp.path + "/appdata").c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};
    std::string cwd;

    void SetUp() override {
        char buf[4096];
        cwd = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_EQ(chdir(tmp.path.c_str()), 0);
        mkdir_p("assets/lang");
        // Makes the developer switch be worked out again from the environment, which the guard has
        // just changed, instead of keeping an earlier test's answer.
        dev_switch_state = -1;
        // lang_select fills an empty list by itself; a list that is already filled needs
        // lang_list_load to notice new or deleted files.
        lang_list = LangList{};
    }
    void TearDown() override {
        lang_select("en");
        lang_list = LangList{};
        dev_switch_state = -1;
        EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    // The path is relative, so this writes into the scratch folder and relies on SetUp's chdir. A
    // failed assertion leaves this helper only, and the test goes on with its failure recorded.
    void shipped(const std::string& name, const std::string& text) {
        ASSERT_TRUE(file_write_atomic("assets/lang/" + name, text));
    }
    // Asks lang_user_dir for the path, so the file lands where the loader looks under the guarded
    // APPDATA.
    void user(const std::string& name, const std::string& text) {
        mkdir_p(lang_user_dir());
        ASSERT_TRUE(file_write_atomic(lang_user_dir() + "/" + name, text));
    }
};

// Loads a catalogue straight into the lookup.
void catalogue(const std::string& text) {
    // Each load replaces the previous catalogue and its cached results. The active flag is set by
    // hand because lang_select, which otherwise sets it, is not called here.
    lang_catalogue_load(text);
    lang_active = 1;
}

// Copies the result at once: for an untranslated text translate returns the caller's own pointer,
// which here belongs to s.
std::string tr(const std::string& s) { return translate(s.c_str()); }

// Builds a catalogue with a header entry, whose msgid is empty, and one entry per pair. The
// strings are pasted in unescaped, so quotes and backslashes in them would be read as PO syntax.
std::string po(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = "msgid \"\"\nmsgstr \"\"\n\"Language: xx\\n\"\n\n";
    for (auto& [id, str] : entries) text += "msgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
    return text;
}

}  // namespace

TEST_F(LangTest, TestTongueFromTheUserFolder) {
    // The array's size includes the closing zero byte, hence the minus one.
    EXPECT_EQ(sizeof selftest_zz_po - 1, 150u);
    user("zz.po", kZz);
    lang_list_load();
    const int at = lang_index("zz");
    // Index 0 is English and is also the answer for an unknown code, so only a value above 0
    // proves that the catalogue was found.
    ASSERT_GT(at, 0);
    EXPECT_EQ(lang_name_at(at), "Test Tongue");
    EXPECT_EQ(lang_code_at(0), "en");
    EXPECT_EQ(lang_name_at(0), "English");
    // An index out of range on either side reads as entry 0, English.
    EXPECT_EQ(lang_name_at(99), "English");
    EXPECT_EQ(lang_code_at(-1), "en");

    lang_select("zz");
    EXPECT_EQ(lang_active, 1);
    EXPECT_EQ(lang_code, "zz");
    EXPECT_EQ(tr("Settings"), "Zettings");
    EXPECT_EQ(tr("Day 3"), "3 Zay");
    EXPECT_EQ(tr("Day 12"), "12 Zay");
    EXPECT_EQ(tr("Quit"), "Quit");
    // A gap must capture at least one byte, so the bare prefix does not match "Day {1}".
    EXPECT_EQ(tr("Day "), "Day ");

    lang_select("en");
    EXPECT_EQ(lang_active, 0);
    EXPECT_EQ(lang_code, "en");
    EXPECT_EQ(tr("Settings"), "Settings");
    EXPECT_EQ(tr("Day {1}"), "Day {1}");

    ASSERT_TRUE(file_delete(lang_user_dir() + "/zz.po"));
    lang_list_load();
    EXPECT_EQ(lang_index("zz"), 0);
}

TEST_F(LangTest, ShippedListAndUserCatalogues) {
    // The list reader has to skip the comment and the blank line and strip the leading spaces and
    // the carriage return around "tr".
    shipped("languages.txt", "# shipped languages\n\n  tr\r\nqq\n");
    shipped("tr.po", po({{"Settings", "Ayarlar"}}));  // no X-Language-Name: listed under its code
    user("tr.po", "\"X-Language-Name: Turkish mod\\n\"\nmsgid \"Settings\"\nmsgstr \"Ayarlar!\"\n");
    user("ab.po", "\"X-Language-Name: Abc\\n\"\n");
    // A file with an empty code and a folder named like a catalogue must both be left out, which
    // leaves en, tr and ab: three entries.
    user(".po", "msgid \"x\"\nmsgstr \"y\"\n");
    mkdir_p(lang_user_dir() + "/dir.po");
    lang_list_load();
    ASSERT_EQ(lang_count(), 3);
    EXPECT_EQ(lang_code_at(1), "tr");  // the user's tr replaces the shipped one in place
    EXPECT_EQ(lang_name_at(1), "Turkish mod");
    EXPECT_EQ(lang_code_at(2), "ab");
    EXPECT_EQ(lang_index("qq"), 0);  // listed without a catalogue
    lang_select("tr");
    EXPECT_EQ(tr("Settings"), "Ayarlar!");

    // With the user's file gone the shipped catalogue shows through again, under its code because
    // it carries no name.
    file_delete(lang_user_dir() + "/tr.po");
    lang_list_load();
    EXPECT_EQ(lang_name_at(1), "tr");
    lang_select("tr");
    EXPECT_EQ(tr("Settings"), "Ayarlar");

    // Unknown codes, and English itself, leave English in effect.
    lang_select("xx");
    EXPECT_EQ(lang_active, 0);
    EXPECT_EQ(lang_code, "en");
    // A user catalogue for English is ignored: entry 0 keeps its built-in name and selecting it
    // turns translation off.
    user("en.po", po({{"Settings", "Not English"}}));
    lang_list_load();
    EXPECT_EQ(lang_name_at(0), "English");
    lang_select("en");
    EXPECT_EQ(lang_active, 0);
    EXPECT_EQ(tr("Settings"), "Settings");
}

TEST_F(LangTest, CataloguesFromAnAssetPack) {
    // The scratch assets/lang folder is empty, so both the list and the catalogue can come from
    // the mounted pack only.
    std::vector<PackEntry> entries(2);
    entries[0].name = "assets/lang/languages.txt";
    entries[0].data = "pk\n";
    entries[1].name = "assets/lang/pk.po";
    entries[1].data = "\"X-Language-Name: Packed\\n\"\nmsgid \"Map\"\nmsgstr \"Karte\"\n";
    ASSERT_TRUE(pack_write(entries, tmp / "lang.kpak"));
    ASSERT_EQ(pack_mount(tmp / "lang.kpak"), 1);
    lang_list_load();
    EXPECT_EQ(lang_name_at(lang_index("pk")), "Packed");
    lang_select("pk");
    EXPECT_EQ(tr("Map"), "Karte");
    // Mounted packs are global and TearDown does not unmount them, so the test does it itself.
    packs_reset();
}

TEST_F(LangTest, DeveloperLanguageSwitch) {
    user("zz.po", kZz);
    EnvGuard on("R3D_DEV", "1");
    // In developer mode this variable overrides the code passed to lang_select, so asking for "en"
    // below gives "zz".
    EnvGuard lang("R3D_LANG", "zz");
    dev_switch_state = -1;
    lang_select("en");
    EXPECT_EQ(lang_code, "zz");
    // Replaces the value for the rest of the test. The override is looked up at each selection,
    // and an unknown code there gives English even though "zz" was asked for and exists.
    EnvGuard none("R3D_LANG", "nope");
    lang_select("zz");
    EXPECT_EQ(lang_active, 0);
}

TEST_F(LangTest, HeaderFields) {
    const std::string head = "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name:   Brezhoneg \\n\"\n\"X-Font: fonts/br\\n\"\n";
    // The value ends at the backslash of the written \n, and spaces on both sides are trimmed. A
    // quote or the end of the text ends it too, as the cases below show.
    EXPECT_EQ(po_header_field(head, "X-Language-Name"), "Brezhoneg");
    EXPECT_EQ(po_header_field(head, "X-Font"), "fonts/br");
    EXPECT_EQ(po_header_field(head, "Language"), "");
    EXPECT_EQ(po_header_field("X-Font: a\"b", "X-Font"), "a");
    EXPECT_EQ(po_header_field("X-Font: tail", "X-Font"), "tail");
    // Only the first 4000 bytes count.
    EXPECT_EQ(po_header_field(std::string(3995, '#') + "X-Font: far\n", "X-Font"), "");
    // The field name, colon and space take 8 bytes: 3990 + 8 = 3998, which leaves two bytes of the
    // value within the limit. With 3995 the limit falls inside the field name itself, so nothing
    // is found.
    EXPECT_EQ(po_header_field(std::string(3990, '#') + "X-Font: far\n", "X-Font"), "fa");

    // The font folder is the catalogue's folder and the field, and stays inside that folder.
    user("f1.po", "\"X-Font: kit/font2\\n\"\n");
    int n = 0;
    // Parent steps, absolute paths and a drive letter could all lead out of the catalogue's
    // folder.
    for (const char* bad : {"../../etc", "/etc/fonts", "kit/../../x", "..", "C:/Windows"})
        user("bad" + std::to_string(n++) + ".po", std::string("\"X-Font: ") + bad + "\\n\"\n");
    lang_list_load();
    const int f1 = lang_index("f1");
    ASSERT_GT(f1, 0);
    EXPECT_EQ(lang_list.fonts[(size_t)f1], lang_user_dir() + "/kit/font2");
    // English, f1 and the five bad ones: a refused font folder does not remove the language, it
    // only leaves its font field empty.
    EXPECT_EQ(lang_count(), 7);
    for (size_t i = 1; i < lang_list.codes.size(); ++i) {
        if (lang_list.codes[i] == "f1") continue;
        EXPECT_EQ(lang_list.fonts[i], "") << lang_list.codes[i];
    }
}

TEST_F(LangTest, PoReader) {
    struct Case {
        const char* name;
        std::string text;
        const char* ask;
        const char* want;
    };
    // Where the wanted text equals the one asked for, the entry must have had no effect: plural
    // entries are skipped, and an empty msgstr or unquoted fields translate nothing. In the
    // escapes row \r is not a known escape, so the backslash goes and the r stays, while \t and \n
    // become a tab and a line break. A string cut off before its closing quote runs to the end of
    // its line.
    const Case cases[] = {
        {"continuation", "msgid \"Settings\"\nmsgstr \"\"\n\"Zett\"\n\"ings\"\n", "Settings", "Zettings"},
        {"msgid continuation", "msgid \"\"\n\"Sett\"\n\"ings\"\nmsgstr \"Z\"\n", "Settings", "Z"},
        {"plural", "msgid \"tent\"\nmsgid_plural \"tents\"\nmsgstr[0] \"Zelt\"\nmsgstr[1] \"Zelte\"\n", "tent", "tent"},
        {"escaped quote", "msgid \"Say \\\"hi\\\"\"\nmsgstr \"Sag \\\"hallo\\\"\"\n", "Say \"hi\"", "Sag \"hallo\""},
        {"escapes", "msgid \"a\\rb\\\\c\\td\\ne\"\nmsgstr \"ok\"\n", "arb\\c\td\ne", "ok"},
        {"CRLF", "msgid \"Back\"\r\nmsgstr \"Retour\"\r\n\r\n", "Back", "Retour"},
        {"cut last entry", "msgid \"Map\"\nmsgstr \"Karte\"\nmsgid \"Pack\"\nmsgstr \"Ruck", "Pack", "Ruck"},
        {"cut msgid", "msgid \"Map\"\nmsgstr \"Karte\"\nmsgid \"Pa", "Map", "Karte"},
        {"comments and context", "# c\n#, fuzzy\nmsgctxt \"menu\"\nmsgid \"Quit\"\nmsgstr \"Fin\"\n", "Quit", "Fin"},
        {"later wins", "msgid \"Gear\"\nmsgstr \"A\"\n\nmsgid \"Gear\"\nmsgstr \"B\"\n", "Gear", "B"},
        {"untranslated", "msgid \"Gear\"\nmsgstr \"\"\n", "Gear", "Gear"},
        {"trailing backslash", "msgid \"x\\\nmsgstr \"y\\\n", "x\\", "y\\"},
        {"no quotes", "msgid Light\nmsgstr Licht\n", "Light", "Light"},
        {"indented", "   msgid \"Run\"  \n\tmsgstr \"Laufen\"\t\n", "Run", "Laufen"},
    };
    for (const Case& c : cases) {
        // Loading per case also shows that nothing carries over: "Gear" is "B" in one case and
        // untranslated in the next.
        catalogue(c.text);
        EXPECT_EQ(tr(c.ask), c.want) << c.name;
    }
    EXPECT_EQ(po_unquote("msgid no quote", 0), "");
    EXPECT_EQ(po_unquote("\"open", 0), "open");
    // The junk line is passed over, and a msgid without a msgstr still yields an entry, with an
    // empty translation.
    std::vector<PoEntry> e = po_parse("msgid \"a\"\nmsgstr \"b\"\ntrailing junk\nmsgid \"c\"\n");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].msgid, "c");
    EXPECT_EQ(e[1].msgstr, "");
}

TEST_F(LangTest, TemplatesAndTheirCaptures) {
    catalogue(po({
        {"Day {1}", "{1} Zay"},
        {"{1} and {2}", "{2} und {1}"},
        {"Take {1}{2}", "[{2}|{1}|{3}]"},
        {"Cook {1}", "Koche {1}"},
        {"Fish", "Fisch"},
        {"Trout", "Forelle"},
        {"Get {1}", "Hol {1}"},
        {"You need to eat.", "Iss etwas."},
        {"Go {1}", "{1} {1}"},
    }));
    EXPECT_EQ(tr("Day 3"), "3 Zay");
    EXPECT_EQ(tr("Day 12"), "12 Zay");
    EXPECT_EQ(tr("Day "), "Day ");
    // Captures are translated themselves and then placed by number: {1} is Fish, giving Fisch, {2}
    // is Trout, giving Forelle, and the msgstr puts {2} first.
    EXPECT_EQ(tr("Fish and Trout"), "Forelle und Fisch");
    // A capture without an entry is kept as it is.
    EXPECT_EQ(tr("Bread and Trout"), "Forelle und Bread");
    EXPECT_EQ(tr("Takeab"), "Takeab");          // "Take" then two one-byte gaps needs a space
    // The msgstr also asks for {3}, which has no capture and leaves nothing behind the last bar.
    EXPECT_EQ(tr("Take ab"), "[b|a|]");  // adjacent gaps: the first takes one byte
    EXPECT_EQ(tr("Cook the Fish"), "Koche Fisch");  // the article goes with the entry
    EXPECT_EQ(tr("Cook a Trout"), "Koche Forelle");
    EXPECT_EQ(tr("Cook an Fish"), "Koche Fisch");
    EXPECT_EQ(tr("Cook The Trout"), "Koche Forelle");
    // "the", "The", "a" and "an" are dropped before a known entry, but an article all in capitals
    // is not recognised, so the whole capture stays untranslated.
    EXPECT_EQ(tr("Cook THE Trout"), "Koche THE Trout");
    EXPECT_EQ(tr("Cook Day 4"), "Koche 4 Zay");    // nested template
    EXPECT_EQ(tr("Go x"), "x x");
    // Nesting stops after three templates.
    EXPECT_EQ(tr("Get Get Get Fish"), "Hol Hol Hol Fisch");
    // The innermost capture is "Get Fish", which would need a fourth template and so stays whole.
    // In the case above it is "Fish", an exact entry, which is still found at that depth.
    EXPECT_EQ(tr("Get Get Get Get Fish"), "Hol Hol Hol Get Fish");

    // Sentences and outer spaces.
    EXPECT_EQ(tr("You need to eat. Nobody wrote this."), "Iss etwas. Nobody wrote this.");
    EXPECT_EQ(tr("   zzqx"), "   zzqx");
    // Outer spaces are set aside for the lookup and put back around the result.
    EXPECT_EQ(tr("  Fish "), "  Fisch ");
    EXPECT_EQ(tr("   "), "   ");
    EXPECT_EQ(tr("zzqx words nobody wrote"), "zzqx words nobody wrote");
    EXPECT_EQ(tr("Fish! Trout? Day 2"), "Fish! Trout? 2 Zay");  // "Fish!" itself is no entry
    EXPECT_EQ(tr(""), "");
    EXPECT_STREQ(translate(nullptr), "");
}

TEST_F(LangTest, TemplateTieBreaks) {
    // Equal scores: the later entry of one chain wins; a longer literal wins whatever the order.
    catalogue(po({{"Fire {1}", "A {1}"}, {"Fire {1}!", "B {1}"}, {"Fire {1}", "C {1}"}}));
    // Both "Fire {1}" entries match with the same five literal bytes, so the later, C, wins. With
    // the exclamation mark "Fire {1}!" matches six bytes and wins although it stands between them.
    EXPECT_EQ(tr("Fire up"), "C up");
    EXPECT_EQ(tr("Fire up!"), "B up");
    // Filed under the first four bytes beats filed under the last four, at equal score.
    catalogue(po({{"ab{1}cdef", "last4"}, {"abcd{1}ef", "first4"}}));
    // Both templates have six literal bytes and both match: the first with the gap "cdX", the
    // second with "Xcd". The first has only two bytes before its gap, so it is filed under its
    // ending "cdef".
    EXPECT_EQ(tr("abcdXcdef"), "first4");
    catalogue(po({{"{1}wxyz", "last4"}, {"wxyz{1}", "first4"}}));
    EXPECT_EQ(tr("wxyzwxyz"), "first4");
    // The same two entries in the other order, to show that the filing decides here and not the
    // position.
    catalogue(po({{"wxyz{1}", "first4"}, {"{1}wxyz", "last4"}}));
    EXPECT_EQ(tr("wxyzwxyz"), "first4");
    // The short chain holds texts under 80 bytes only.
    catalogue(po({{"a{1}", "short {1}"}}));
    // "a{1}" has fewer than four literal bytes at either end, so it goes on the short chain.
    EXPECT_EQ(tr("ab"), "short b");
    const std::string long_text = "a" + std::string(80, 'b');
    // The text is 81 bytes long and is not tried against that chain, although the template would
    // fit.
    EXPECT_EQ(tr(long_text), long_text);

    // A msgstr placeholder that the msgid lacks disappears; more than 16 gaps never match.
    std::string many, text;
    // Builds seventeen gaps, each followed by a dash, and a text that would fit them exactly but
    // for the limit.
    for (int i = 1; i <= 17; ++i) {
        many += "{" + std::to_string(i) + "}-";
        text += "x-";
    }
    catalogue(po({{"Cut {1}", "{2}Schnitt {1}{9}"}, {many, "many"}}));
    EXPECT_EQ(tr("Cut rope"), "Schnitt rope");
    EXPECT_EQ(tr(text), text);
    // Only closed braces around digits count, here {12} and {0}.
    EXPECT_EQ(tr_placeholder_count("{} {a} {1 {12} {0}"), 2);
    // The template with too many gaps is still counted, though it never matches. The header's
    // empty msgid counts as neither kind.
    EXPECT_EQ(tr_template_count(), 2);
    EXPECT_EQ(tr_exact_count(), 0);
}

TEST_F(LangTest, CacheFlushesAtItsLimitAndStaysRight) {
    catalogue(po({{"Day {1}", "{1} Zay"}, {"Settings", "Zettings"}}));
    const char* held = translate("Day 1");
    EXPECT_STREQ(held, "1 Zay");
    std::vector<std::string> first;
    // "Day 2" to "Day 4000" join "Day 1", which fills the cache to exactly 4000 entries.
    for (int i = 0; i < 3999; ++i) first.push_back(tr("Day " + std::to_string(i + 2)));
    EXPECT_EQ(tr_cache_stats.entries, 4000);
    // The next new text empties the cache; a result held from before is still readable.
    EXPECT_EQ(tr("Settings"), "Zettings");
    EXPECT_EQ(tr_cache_stats.entries, 1);
    EXPECT_STREQ(held, "1 Zay");
    // "Settings" and these 3999 texts make 4000 again, so the refill causes no second flush and
    // each text must come out as it did before.
    for (int i = 0; i < 3999; ++i) ASSERT_EQ(tr("Day " + std::to_string(i + 2)), first[(size_t)i]);
    EXPECT_EQ(first[0], "2 Zay");
    EXPECT_EQ(first[3998], "4000 Zay");
    // Untranslated texts are cached too, and come back as the caller's own text.
    const char* own = "No entry here";
    // This compares pointers, not characters. The first call looks the text up and the second
    // finds it in the cache; both must hand back the caller's own address.
    EXPECT_EQ(translate(own), own);
    EXPECT_EQ(translate(own), own);
}

// The miss log holds each text the lookup leaves in English once, escaped to one line; translated
// texts, texts without letters and lookups outside developer mode are not logged.
TEST_F(LangTest, MissLogListsUntranslatedTextsOnce) {
    const std::string log = tmp.path + "/missed.txt";
    catalogue(po({{"Day {1}", "{1} Zay"}, {"Settings", "Zettings"}}));
    {
        EnvGuard path("R3D_TR_MISSLOG", log.c_str());
        // The developer switch keeps its answer, so it has to be reset after each change of
        // R3D_DEV: here, after the guard further down, and once more when the guards are gone.
        dev_switch_state = -1;
        tr("No entry here");  // outside developer mode
        EXPECT_FALSE(file_exists(log));
        EnvGuard on("R3D_DEV", "1");
        dev_switch_state = -1;
        // Settings and Day 4 are translated, "12 - 3" has no letters and the second "Two\nlines"
        // is a repeat, so three lines remain, in the order first asked for.
        for (const char* t : {"Settings", "Day 4", "Two\nlines", "Odd \\ one", "12 - 3", "Two\nlines", "Fishing"}) tr(t);
    }
    dev_switch_state = -1;
    EXPECT_EQ(file_read_text(log), "Two\\nlines\nOdd \\\\ one\nFishing\n");
}
