// font.json tables followed by the text drawn with them (the text starts after the first '}').
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "render3d/scene/font.h"

// The input is cut in two: the first part replaces the font tables, and the rest is measured and
// drawn at an ordinary size and at the largest int32_t.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    std::string in((const char*)data, n);
    size_t cut = in.find('}');
    std::string json = in.substr(0, cut == std::string::npos ? in.size() : cut + 1);
    std::string text = cut == std::string::npos ? "" : in.substr(cut + 1);
    // Tables that are refused give way to a small valid set, so the text calls still have a font.
    if (!font_tables_load(json, 7)) font_tables_load("{\"em\":8,\"adv\":[0.5,0.25,0.75]}", 7);
    for (int32_t size : {18, 2147483647}) {
        text_width(size, text.c_str());
        text_draw(3, 4, size, text.c_str(), 1, 1, 1, 1);
        text_draw_wrapped(0, 0, size, 120, text.c_str(), 1, 1, 1, 1);
        text_draw_centred(50, 0, size, text.c_str(), 1, 1, 1, 1);
    }
    return 0;
}
