#!/usr/bin/env python3
"""Cases of unity_check.py: which file-local names of a batch reach a later file of it."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_check  # noqa: E402

# (case, first file, second file, names that must be reported for the second file)
CASES = [
    ("static function spelt later", "static int half(int v) { return v / 2; }\n",
     "int f(double v) { return half(v); }\n", {"half"}),
    ("anonymous-namespace function", "namespace {\nfloat lum(const unsigned char* p) { return p[0]; }\n}\n",
     "float lum(int);\nfloat g() { return lum(3); }\n", {"lum"}),
    ("macro", "#define SIDE 64\nint a[SIDE];\n", "int b = SIDE;\n", {"SIDE"}),
    ("macro undefined again", "#define SIDE 64\nint a[SIDE];\n#undef SIDE\n", "int b = SIDE;\n", set()),
    ("member call of the same name", "static int size(int v) { return v; }\n",
     "#include <vector>\nint n(const std::vector<int>& v) { return (int)v.size(); }\n", set()),
    ("qualified call", "static int clamp(int v) { return v; }\n", "int c(int v) { return std::clamp(v, 0, 1); }\n", set()),
    ("a test macro is no function", "namespace {\nTEST_F(Fix, Case) { run(); }\n}\n", "TEST_F(Fix, Other) {}\n", set()),
    ("global function", "int shared_helper(int v) { return v; }\n", "int d() { return shared_helper(1); }\n", set()),
    ("static member definition", "int Box::area() const { return w * h; }\n", "int e(Box b) { return area(); }\n", set()),
    ("name only in a comment or text", "static int keep(int v) { return v; }\n",
     "// keep the frame\nconst char* s = \"keep\";\n", set()),
    ("opened namespace with a function the later file spells", "using namespace shots;\n",
     "int h() { return near_colour(1); }\n", {"using namespace shots"}),
    ("opened namespace the later file opens too", "using namespace shots;\n",
     "using namespace shots;\nint h() { return near_colour(1); }\n", set()),
]
HEADER = "namespace shots {\nint near_colour(int v);\n}\n"


def run_case(first, second):
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for i, text in enumerate((first, second)):
            p = os.path.join(d, f"f{i}.cpp")
            with open(p, "w") as f:
                f.write(text)
            paths.append(p)
        with open(os.path.join(d, "shots.h"), "w") as f:
            f.write(HEADER)
        os.makedirs(os.path.join(d, "t.dir", "Unity"))
        with open(os.path.join(d, "t.dir", "Unity", "unity_0_cxx.cxx"), "w") as f:
            f.write("".join(f'#include "{p}"\n' for p in paths))
        with open(os.path.join(d, "build.ninja"), "w") as f:
            f.write("build t.dir/Unity/unity_0_cxx.cxx.o: CXX t.dir/Unity/unity_0_cxx.cxx\n")
        found = unity_check.check(d, d)
        return {name.split(" (")[0] if name.startswith("using") else name for later, name, _ in found
                if later == paths[1]}, [x for x in found if x[0] != paths[1]]


def main():
    failed = 0
    for name, first, second, want in CASES:
        got, other = run_case(first, second)
        if got != want or other:
            print(f"FAIL {name}: reported {sorted(got)} (others {other}), expected {sorted(want)}")
            failed += 1
    print(f"unity_check_test: {len(CASES) - failed} of {len(CASES)} cases pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
