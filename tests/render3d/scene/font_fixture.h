// A small font.json for the text tests: every glyph half an em wide, glyph k at code point 32 + k.
#pragma once
#include <string>

namespace fontfix {

// n glyphs of advance 0.5 em; codes, when given, is the JSON array text of "codes".
inline std::string json(int n, const std::string& codes = "", const std::string& extra = "") {
    std::string adv = "[";
    for (int i = 0; i < n; i++) adv += i ? ",0.5" : "0.5";
    adv += "]";
    std::string s = "{\"cols\":16,\"rows\":6,\"cell\":8,\"em\":8,\"adv\":" + adv;
    if (!codes.empty()) s += ",\"codes\":" + codes;
    return s + extra + "}";
}

}  // namespace fontfix
