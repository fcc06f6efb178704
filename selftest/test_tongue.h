// The test tongue "zz" that self-test 48 drops into the user folder, byte for byte: eleven lines,
// each ending in one line feed, 150 bytes.
#pragma once

inline constexpr char selftest_zz_po[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: zz\\n\"\n"
    "\"X-Language-Name: Test Tongue\\n\"\n"
    "\n"
    "msgid \"Settings\"\n"
    "msgstr \"Zettings\"\n"
    "\n"
    "#. {1} = n\n"
    "msgid \"Day {1}\"\n"
    "msgstr \"{1} Zay\"\n";
static_assert(sizeof(selftest_zz_po) - 1 == 150, "the test tongue is 150 bytes");
