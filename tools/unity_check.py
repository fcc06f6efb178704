#!/usr/bin/env python3
"""Checks the build's batched sources (CMake unity files) for file-local names that reach another file.

Files compiled in one batch share one translation unit: a function a file keeps to itself (static, or
in an anonymous namespace) joins the overload set of every later file of the batch and can take its
calls silently, and so can a macro the file defines or a `using namespace` it opens. This lists every
such name that a later file of the same batch also spells; each of those files must compile alone.

usage: unity_check.py BUILD_DIR     prints "file: name (from file)" for each file that must compile alone, exits 1 if any
"""
import glob
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"operator", "main"}


def strip(text):
    """The text without comments, string and character literals (kept as empty quotes)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            out.append('""')
            i = n if end < 0 else end + len(m.group(1) if m else "") + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def local_names(text):
    """Functions, macros and opened namespaces a file keeps at its own scope."""
    names = set()
    for m in re.finditer(r"^\s*#\s*define\s+(\w+)", text, re.M):
        names.add(m.group(1))
    for m in re.finditer(r"^\s*#\s*undef\s+(\w+)", text, re.M):
        names.discard(m.group(1))
    code = re.sub(r"^\s*#.*$", "", text, flags=re.M)
    depth, anon = 0, []  # depths at which anonymous namespaces were opened
    head = ""
    i = 0
    for tok in re.finditer(r"[{};]|[^{};]+", code):
        t = tok.group(0)
        if t == "{":
            h = head.strip()
            local_scope = depth == 0 or (anon and depth == anon[-1] + 1)
            if re.fullmatch(r"(inline\s+)?namespace", h):
                anon.append(depth)
            elif local_scope and "(" in h:
                fn = function_name(h)
                if fn and (depth > 0 or re.match(r"(template\s*<.*>\s*)?(static|constexpr)\b", h, re.S)):
                    names.add(fn)
            depth += 1
            head = ""
        elif t == "}":
            depth -= 1
            if anon and depth == anon[-1]:
                anon.pop()
            head = ""
        elif t == ";":
            h = head.strip()
            m = re.fullmatch(r"using\s+namespace\s+([\w:]+)", h)
            if m and (depth == 0 or (anon and depth == anon[-1] + 1)):
                names.add("using namespace " + m.group(1))
            head = ""
        else:
            head += t
    return names


def function_name(head):
    """The name a definition's head declares when it is a function's, else None."""
    if re.match(r"(struct|class|union|enum|namespace|extern)\b", head):
        return None
    before = head.split("(", 1)[0]
    if "=" in before or "operator" in before:
        return None
    ids = IDENT.findall(before)
    # A macro's use (TEST_F(...) {) is no function of the file's own.
    if not ids or ids[-1] in KEYWORDS or re.fullmatch(r"[A-Z0-9_]+", ids[-1]) or "::" in before.rstrip()[-(len(ids[-1]) + 2):]:
        return None
    return ids[-1]


def namespace_names(ns, texts):
    """The functions declared or defined at the top of the blocks of namespace ns in the texts."""
    names = set()
    for t in texts:
        t = re.sub(r"^\s*#.*$", "", t, flags=re.M)
        for m in re.finditer(r"\bnamespace\s+" + re.escape(ns) + r"\s*\{", t):
            depth, head = 0, ""
            for tok in re.finditer(r"[{};]|[^{};]+", t[m.end():]):
                x = tok.group(0)
                if x in "{;" and depth == 0 and "(" in head:
                    fn = function_name(head.strip())
                    if fn:
                        names.add(fn)
                if x == "{":
                    depth += 1
                elif x == "}":
                    depth -= 1
                    if depth < 0:
                        break
                if x in "{};":
                    head = ""
                else:
                    head += x
    return names


def batches(build):
    # A batch file stays behind when a reconfigured build no longer makes it; the build's own rules
    # name those it makes.
    top = build
    while not os.path.exists(os.path.join(top, "build.ninja")) and os.path.dirname(top) != top:
        top = os.path.dirname(top)
    rules = open(os.path.join(top, "build.ninja"), encoding="utf-8").read() if os.path.exists(
        os.path.join(top, "build.ninja")) else None
    for u in sorted(glob.glob(os.path.join(build, "**", "Unity", "unity_*.cxx"), recursive=True)):
        if rules is not None and os.path.relpath(u, top) + ".o" not in rules:
            continue
        yield u, re.findall(r'^#include "([^"]+)"', open(u, encoding="utf-8").read(), re.M)


def check(build, source):
    headers = []
    for f in glob.glob(os.path.join(source, "**", "*.h"), recursive=True):
        if "/build" not in f[len(source):]:
            headers.append(strip(open(f, encoding="utf-8", errors="replace").read()))
    found = []
    for u, files in batches(build):
        texts = [strip(open(f, encoding="utf-8", errors="replace").read()) for f in files]
        # Names as a later file can reach them: a member (after . or ->) or a qualified name is not.
        words = [set(re.findall(r"(?<![\w.>:])[A-Za-z_]\w*", t)) for t in texts]
        for a, fa in enumerate(files):
            for name in sorted(local_names(texts[a])):
                if name.startswith("using namespace"):
                    # Opened for every later file: one that spells a name of that namespace without
                    # opening it itself compiles alone.
                    ns = name.split()[-1]
                    opened = namespace_names(ns, headers + [texts[a]])
                    for b in range(a + 1, len(files)):
                        if name in local_names(texts[b]):
                            continue
                        hit = sorted(opened & words[b])
                        if hit:
                            found.append((files[b], name + " (" + hit[0] + ")", fa))
                    continue
                for b in range(a + 1, len(files)):
                    if name in words[b]:
                        found.append((files[b], name, fa))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip())
        return 2
    found = check(sys.argv[1], os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for later, name, earlier in found:
        print(f"{later}: {name} (from {earlier})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
