#!/usr/bin/env python3
"""Lists the English texts the game hands to the translation lookup.

Scans the game's sources for calls that translate their text argument (translate, the
text_draw_tr / ui_text / ui_button families, toast and the prompt helpers) and writes one
catalogue key a line, sorted: a literal argument as it is, and an argument built with "+"
from literals and run-time parts as a template, each run-time part a {n} placeholder.
Line feeds and backslashes are written escaped (\\n, \\\\) so every key stays on one line.

usage: textlist.py OUT SRC_DIR... [--extra LOG]   (LOG: texts logged at run time, one a line)
"""
import os
import re
import sys

# Calls whose text arguments are drawn through the lookup.
CALLS = [
    "translate", "translate_uncached",
    "text_draw_tr", "text_draw_tr_shadow", "text_draw_tr_centred", "text_draw_tr_wrapped", "text_width_tr",
    "ui_text", "ui_text_shadow", "ui_text_centred", "ui_text_right", "ui_text_fit", "ui_text_fit_centred",
    "ui_key_hint", "ui_key_cap_width", "ui_icon_chip", "ui_chip_width", "ui_icon_chip_right",
    "ui_button", "ui_button_plain", "ui_button_primary", "ui_row_label", "ui_toggle", "ui_toggle_described",
    "ui_slider", "ui_option_row", "ui_option_row_described", "ui_text_field", "ui_key_binding",
    "ui_swatch_row", "ui_item_tile", "ui_panel_footer", "ui_caption_centred", "ui_text_centred_dim",
    "advice_card_draw", "hud_key_chip", "hud_prompt_chip", "map_button_width",
    "toast", "prompt_line",
]
CALL_RE = re.compile(r"\b(" + "|".join(sorted(CALLS, key=len, reverse=True)) + r")\s*\(")
SKIP_DIRS = {"build", "tests", "bench", "fuzz", "selftest", ".git"}


def strip_comments(src):
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == '"' or c == "'":
            j = skip_quoted(src, i)
            out.append(src[i:j])
            i = j
        elif src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_")):
            d = src.find("(", i)
            delim = ")" + src[i + 2:d] + '"'
            j = src.find(delim, d)
            j = n if j < 0 else j + len(delim)
            out.append(src[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def skip_quoted(src, i):
    q, j, n = src[i], i + 1, len(src)
    while j < n and src[j] != q:
        j += 2 if src[j] == "\\" else 1
    return j + 1


def call_args(src, i):
    """Splits the argument list that starts after the '(' at i; returns (args, end)."""
    depth, start, args, j, n = 0, i, [], i, len(src)
    while j < n:
        c = src[j]
        if c in "\"'":
            j = skip_quoted(src, j)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(src[start:j])
                return args, j
            depth -= 1
        elif c == "," and depth == 0:
            args.append(src[start:j])
            start = j + 1
        j += 1
    return args, n


def split_top(expr, ops):
    """Splits expr at top-level occurrences of the single-character operators in ops."""
    parts, depth, start, j, n = [], 0, 0, 0, len(expr)
    while j < n:
        c = expr[j]
        if c in "\"'":
            j = skip_quoted(expr, j)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c in ops:
            # '+' of "++" or "+=" and ':' of "::" are no operators here
            if c == ":" and (expr[j + 1:j + 2] == ":" or expr[j - 1:j] == ":"):
                j += 1
                continue
            if c == "+" and (expr[j + 1:j + 2] in ("+", "=") or expr[j - 1:j] == "+"):
                j += 1
                continue
            parts.append(expr[start:j])
            start = j + 1
        j += 1
    parts.append(expr[start:])
    return parts


ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}
LITERALS_RE = re.compile(r'^(?:u8)?"(?:[^"\\]|\\.)*"(?:\s*(?:u8)?"(?:[^"\\]|\\.)*")*$', re.S)
ONE_LITERAL_RE = re.compile(r'"((?:[^"\\]|\\.)*)"', re.S)


def literal_value(expr):
    """The value of expr when it is one or more adjacent string literals, else None."""
    e = expr.strip()
    if not LITERALS_RE.match(e):
        return None
    text = "".join(ONE_LITERAL_RE.findall(e))
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), text)


def unwrap(expr):
    e = expr.strip()
    while True:
        m = re.match(r"^\((.*)\)\s*\.c_str\(\)$", e, re.S) or re.match(r"^\((.*)\)$", e, re.S)
        if m and balanced(m.group(1)):
            e = m.group(1).strip()
            continue
        m = re.match(r"^(?:std::string|std::string_view)\s*\((.*)\)$", e, re.S)
        if m and balanced(m.group(1)):
            e = m.group(1).strip()
            continue
        return e


def balanced(s):
    depth, j = 0, 0
    while j < len(s):
        c = s[j]
        if c in "\"'":
            j = skip_quoted(s, j)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return False
        j += 1
    return depth == 0


FEED_RE = re.compile(r"^(?:[A-Za-z_][\w:]*(?:\.|->))*([A-Za-z_]\w*)\s*([\(\[])")


def texts_of(expr, found, feeds=None):
    """Adds the catalogue keys an argument expression can give to found, and to feeds the names of
    the functions and tables whose texts it passes on."""
    e = unwrap(expr)
    if not e:
        return
    m = FEED_RE.match(e)
    if m and feeds is not None and m.group(1) not in CALLS:
        feeds.add(m.group(1))
    q = split_top(e, "?")
    if len(q) > 1:
        rest = "?".join(q[1:])
        alts = split_top(rest, ":")
        if len(alts) >= 2:
            texts_of(alts[0], found, feeds)
            texts_of(":".join(alts[1:]), found, feeds)
            return
    v = literal_value(e)
    if v is not None:
        found.add(v)
        return
    parts = split_top(e, "+")
    if len(parts) < 2:
        for m in CALL_RE.finditer(e):  # a nested translating call inside an expression
            args, _ = call_args(e, m.end())
            for a in args:
                texts_of(a, found, feeds)
        return
    key, n, any_literal = "", 0, False
    for p in parts:
        v = literal_value(unwrap(p))
        if v is not None:
            key += v
            any_literal = True
        else:
            texts_of(p, found, feeds)  # a part may translate on its own
            n += 1
            key += "{%d}" % n
    if any_literal:
        found.add(key)


# A text kept in a local first: std::string name = expr; (const or not), and name += expr;
LOCAL_RE = re.compile(r"\b(?:const\s+)?std::string\s+([A-Za-z_]\w*)\s*=\s*([^;]*);|\b([A-Za-z_]\w*)\s*\+=\s*([^;]*);")
NAME_RE = re.compile(r"^([A-Za-z_]\w*)(?:\.c_str\(\))?$")


def scan_file(src, found, feeds):
    locals_ = {}
    for m in LOCAL_RE.finditer(src):
        name, expr = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
        locals_.setdefault(name, []).append(expr)
    for m in CALL_RE.finditer(src):
        before = src[max(0, m.start() - 12):m.start()]
        if re.search(r"(int32_t|void|int|bool|float|const char\*|std::string)\s+$", before):
            continue  # a definition or declaration
        args, _ = call_args(src, m.end())
        for a in args:
            texts_of(a, found, feeds)
            n = NAME_RE.match(unwrap(a))
            for expr in locals_.get(n.group(1), []) if n else []:
                texts_of(expr, found, feeds)


# A function returning text, or a table of texts, by name.
TEXT_FN_RE = re.compile(r"(?:const char\s*\*|std::string)\s+([A-Za-z_]\w*)\s*\([^;{)]*\)\s*(?:const\s*)?\{")
TEXT_TABLE_RE = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)+=\s*\{")
ICON_ARG_RE = re.compile(r"\b(?:I[A-Z]|\w*icon\w*)\s*\(\s*$")
RETURN_RE = re.compile(r"\breturn\s+([^;]*);")


def body(src, i):
    """The text from the '{' at i to its matching '}'."""
    depth, j = 0, i
    while j < len(src):
        c = src[j]
        if c in "\"'":
            j = skip_quoted(src, j)
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return src[i + 1:j]
        j += 1
    return src[i + 1:]


def scan_feeds(srcs, found, feeds):
    """Texts of the functions and tables named in translating calls: the values a function returns
    and the literals of a table; followed through the functions those return in turn."""
    done, todo = set(), set(feeds)
    fns, tables = {}, {}
    for src in srcs:
        for m in TEXT_FN_RE.finditer(src):
            fns.setdefault(m.group(1), []).append(body(src, m.end() - 1))
        for m in TEXT_TABLE_RE.finditer(src):
            tables.setdefault(m.group(1), []).append(body(src, m.end() - 1))
    while todo:
        name = todo.pop()
        if name in done:
            continue
        done.add(name)
        more = set()
        for b in fns.get(name, []):
            for r in RETURN_RE.finditer(b):
                texts_of(r.group(1), found, more)
        for b in tables.get(name, []):
            for lit in re.finditer(r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*', b):
                if ICON_ARG_RE.search(b[max(0, lit.start() - 24):lit.start()]):
                    continue  # an icon's name, never drawn as text
                v = literal_value(lit.group(0))
                if v is not None:
                    found.add(v)
        todo |= more - done


def wanted(text):
    """A text for a reader: letters, no printf format, and no identifier, path or file name."""
    t = text.strip()
    if not any(c.isalpha() for c in t) or "%" in t.replace("%%", ""):
        return False
    return not re.match(r"^[\w.:/\[\]-]*[_/][\w.:/\[\]-]*$|^[\w-]+\.(png|json|wav|ogg|txt|po|ktx2|bin|glsl|spv)$", t)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, dirs, extra = argv[1], [], []
    it = iter(argv[2:])
    for a in it:
        if a == "--extra":
            extra.append(next(it))
        else:
            dirs.append(a)
    found, feeds, srcs = set(), set(), []
    for d in dirs:
        for root, sub, files in os.walk(d):
            sub[:] = sorted(s for s in sub if s not in SKIP_DIRS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")) and not name.endswith("_test.cpp"):
                    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                        srcs.append(strip_comments(f.read()))
                    scan_file(srcs[-1], found, feeds)
    scan_feeds(srcs, found, feeds)
    for path in extra:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                found.update(line.rstrip("\n").replace("\\n", "\n") for line in f if line.strip())
    keys = sorted({escape(t) for t in found if wanted(t)})
    text = "".join(k + "\n" for k in keys)
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
    print("textlist: %d texts" % len(keys))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
