// What the self-test bodies share for their report lines and the files they name.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// One report line on standard output.
inline void selftest_say(const std::string& line) {
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
}

// A measured value in a line: truncated toward zero; NaN prints as 0 and the far ends as their bound.
inline std::string selftest_num(double v) {
    if (!(v == v)) return "0";
    if (v >= 9.0e18) return "9000000000000000000";
    if (v <= -9.0e18) return "-9000000000000000000";
    return std::to_string((long long)v);
}

// The folder photo names are formed under: TEMP with "/" for "\", "." when TEMP is unset.
inline std::string selftest_temp_path() {
    const char* t = getenv("TEMP");
    std::string s = t ? t : ".";
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}
