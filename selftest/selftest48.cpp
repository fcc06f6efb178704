// Test 48: the language files - the shipped Turkish catalogue found, loaded and used, and a
// catalogue dropped into the user folder found, used, removed again, and English back.
#include <string>

#include "runtime/files.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/test_tongue.h"
#include "ui/lang.h"
#include "ui/settings.h"

namespace {

// Shortens translate for the many strings below; the result follows whichever language lang_select
// chose last, so the same call gives different text at each stage.
std::string tr(const char* text) { return translate(text); }

}  // namespace

int selftest48() {
    lang_list_load();
    const int tr_at = lang_index("tr");
    lang_select("tr");
    const int plain = tr_exact_count(), templates = tr_template_count();
    // An active language alone is not enough: the catalogue must also bring more than 50 patterns
    // and more than 1500 plain lines.
    const int loaded = lang_active && templates > 50 && plain > 1500 ? 1 : 0;

    const std::string settings = tr("Settings"), day = tr("Day 12"), fiber = tr("+2 Plant fiber");
    const std::string eat = tr("You need to eat.");
    // The second half is nonsense, so the translation must still begin with the translated first
    // sentence instead of the whole paragraph falling back to English.
    const std::string paragraph = tr("You need to eat. zzqx words nobody wrote.");
    const std::string missing = tr("zzqx words nobody wrote"), spaced = tr("   zzqx");
    selftest_say("selftest48: " + std::to_string(lang_count()) + " languages, tr at " + std::to_string(tr_at) +
                 " loaded " + std::to_string(loaded) + " (" + std::to_string(plain) + " lines, " +
                 std::to_string(templates) + " patterns); Settings -> " + settings + "; Day 12 -> " + day +
                 "; +2 Plant fiber -> " + fiber + "; a paragraph -> " + paragraph);
    int shipped = settings != "Settings" && day != "Day 12" && fiber != "+2 Plant fiber";
    shipped = shipped && tr_at > 0 && loaded;
    shipped = shipped && eat != "You need to eat.";
    shipped = shipped && paragraph.compare(0, eat.size(), eat) == 0;
    // Text with no entry must come back unchanged, leading spaces included.
    shipped = shipped && missing == "zzqx words nobody wrote" && spaced == "   zzqx";

    const std::string folder = lang_user_dir();
    const std::string path = folder + "/zz.po";
    mkdir_p(folder);
    // The size is taken from the array less its final NUL, which must not end up in the file.
    file_write_atomic(path, std::string_view(selftest_zz_po, sizeof(selftest_zz_po) - 1));
    lang_list_load();
    const int zz_at = lang_index("zz");
    const int found = zz_at > 0 && lang_name_at(zz_at) == "Test Tongue" ? 1 : 0;

    lang_select("zz");
    // "Day 3" becoming "3 Zay" proves that a pattern can move its number, while "Quit" has to stay
    // English under this catalogue.
    const int used = tr("Settings") == "Zettings" && tr("Day 3") == "3 Zay" && tr("Quit") == "Quit" ? 1 : 0;

    selftest_remove_tree(path.c_str());
    lang_list_load();
    // Index 0 stands for a code that is not listed, which is why the earlier checks ask for an
    // index above 0.
    const int removed = lang_index("zz") == 0 ? 1 : 0;

    lang_select("en");
    const int english = !lang_active && tr("Settings") == "Settings" ? 1 : 0;
    selftest_say("selftest48: a mod in " + folder + " found " + std::to_string(found) + ", used " +
                 std::to_string(used) + ", removed " + std::to_string(removed) + "; English again " +
                 std::to_string(english));

    // Puts the player's own language back, and only after the last comparison, since selecting it
    // changes what tr returns.
    lang_select(settings_lang.c_str());
    return shipped && found && used && removed && english ? 1 : 0;
}
