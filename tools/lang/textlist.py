#!/usr/bin/env python3
"""Lists the English texts the game hands to the translation lookup.

Scans the game's sources for calls that translate their text argument (translate, the
text_draw_tr / ui_text / ui_button families, toast and the prompt helpers) and writes one
catalogue key a line, sorted: a literal argument as it is, and an argument built with "+"
from literals and run-time parts as a template, each run-time part a {n} placeholder.
Line feeds and backslashes are written escaped (\\n, \\\\) so every key stays on one line.

An argument that is no literal is followed to where its text comes from: the locals it is
given in the function, the functions and tables it names, the members and globals it reads
(through their assignments, push_back and the rows of tables of structs, by field), and the
parameters it comes from (through every call of that function, wrappers and the functions that
keep texts for later alike). Texts the lookup takes in pieces are keyed so: use prompts
("[key] action") by the action, sentences joined into a paragraph by sentence.

usage: textlist.py OUT SRC_DIR... [--extra LOG] [--where PLACES]
  LOG: texts logged at run time, one a line
  PLACES: written with each text, a tab, the file:line it comes from, a tab and how it gets drawn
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
    "toast",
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
    keys, n, any_literal = [""], 0, False
    for p in parts:
        v = literal_value(unwrap(p))
        alts = literal_alternatives(unwrap(p))
        if v is not None:
            keys = [k + v for k in keys]
            any_literal = True
        elif alts and len(keys) * len(alts) <= 8:  # a choice of literals: one template for each
            keys = [k + a for k in keys for a in alts]
            any_literal = True
        else:
            texts_of(p, found, feeds)  # a part may translate on its own
            n += 1
            keys = [k + "{%d}" % n for k in keys]
    if any_literal:
        found.update(keys)


def literal_alternatives(expr):
    """The literals of cond ? "a" : "b" (nested choices too), or None when a branch is no literal."""
    q = split_top(expr, "?")
    if len(q) < 2:
        v = literal_value(expr)
        return None if v is None else [v]
    alts = split_top("?".join(q[1:]), ":")
    if len(alts) < 2:
        return None
    a, b = literal_alternatives(unwrap(alts[0])), literal_alternatives(unwrap(":".join(alts[1:])))
    return a + b if a is not None and b is not None else None


# A text kept in a local first: std::string name = expr; (const or not), const char* name = expr;
# and name += expr;
LOCAL_RE = re.compile(r"\b(?:const\s+)?(?:std::string|char\s*\*|char\s+const\s*\*)\s*(?:const\s+)?([A-Za-z_]\w*)\s*=\s*([^;]*);"
                      r"|\b([A-Za-z_]\w*)\s*\+=\s*([^;]*);")
# A local declared without a value: std::string name;
LOCAL_DECL_RE = re.compile(r"\b(?:std::string|const\s+char\s*\*)\s+([A-Za-z_]\w*)\s*;")
# A local array of texts: const char* names[N] = {a, b, c};
LOCAL_ARRAY_RE = re.compile(r"\b(?:const\s+)?char\s*(?:const\s*)?\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*\[[^\]]*\]\s*=\s*\{([^;{}]*)\}\s*;")
NAME_RE = re.compile(r"^([A-Za-z_]\w*)(?:\.c_str\(\))?$")
# The name a text is read from: a variable or a member (a.b, a->b, a[i].b, a.b[i]), .c_str() or not.
REF_RE = re.compile(r"^((?:[A-Za-z_][\w:]*(?:\[[^\]]*\])*(?:\.|->))*)([A-Za-z_]\w*)(?:\[[^\]]*\])*(?:\.c_str\(\))?$")
# Members and globals that hold names of files, keys, models and the like, never a text to read.
NOT_TEXT = {"keys", "key", "dir", "path", "file", "base", "txt", "model", "head", "body", "model_kit_dir", "what",
            "kinds", "renderer_label", "shader_root", "gvk_spv_dir", "test_root", "font_text", "lang_code", "slug",
            "folder", "node", "icon", "url", "host", "addr", "json", "src", "out", "buf", "data", "tag", "code",
            "join_code_alphabet", "row"}
# Tables of names that are shown as they are: the people of the valley.
NOT_TEXT_TABLES = {"person_names"}
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "do", "else"}
FN_DEF_RE = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^;{}()]*(?:\([^()]*\)[^;{}()]*)*)\)\s*(?:const\s*)?(?:noexcept\s*)?\{")


def params_of(plist):
    """Parameter names in order ('' where one has no name)."""
    names = []
    for p in split_top(plist, ","):
        p = p.split("=")[0].strip()
        m = re.search(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*$", p)
        names.append(m.group(1) if m and " " in p.replace("*", " ").replace("&", " ").strip() else "")
    return [] if names == [""] else names


ASSIGN_RE = re.compile(r"(?:\.|->|\b)([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*\s*\+?=(?!=)\s*([^;]*);")
PUSH_RE = re.compile(r"(?:\.|->|\b)([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*\s*\.\s*(?:push_back|emplace_back)\s*\(")
CALL_NAME_RE = re.compile(r"\b([A-Za-z_]\w*)\s*\(")


class Source:
    """One source file: its text without comments, its function definitions and its local names."""

    def __init__(self, path, text):
        self.path, self.text = path, text
        self.lines = [0]
        for i, c in enumerate(text):
            if c == "\n":
                self.lines.append(i + 1)
        self.fns = []  # (name, params, body start, body end, static)
        for m in FN_DEF_RE.finditer(text):
            if m.group(1) in KEYWORDS:
                continue
            start = m.end() - 1
            end = start + len(body(text, start)) + 1
            head = text[max(0, text.rfind("\n", 0, m.start())):m.start()]
            self.fns.append((m.group(1), params_of(m.group(2)), start, end, "static" in head))
        self.assigns = [(m.group(1), m.start(2), split_top(m.group(2), ",")[0]) for m in ASSIGN_RE.finditer(text)]
        self.pushes = [(m.group(1), m.end()) for m in PUSH_RE.finditer(text)]
        # Variables declared with their struct (struct {...} name[n];): name -> the fields.
        self.elements = {}
        for m in re.finditer(r"\bstruct\s*\w*\s*\{", text):
            b = body(text, m.end() - 1)
            d = re.match(r"\s*(?:const\s+)?([A-Za-z_]\w*)\s*[\[;=]", text[m.end() + len(b) + 1:m.end() + len(b) + 80])
            if d:
                self.elements[d.group(1)] = fields_of(b)
        self.calls = {}
        for m in CALL_NAME_RE.finditer(text):
            self.calls.setdefault(m.group(1), []).append((m.start(), m.end()))
        self.locals = {}  # name -> [(position, expression)]
        for m in LOCAL_RE.finditer(text):
            name, expr = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
            self.locals.setdefault(name, []).append((m.start(), expr))
        for m in LOCAL_DECL_RE.finditer(text):
            self.locals.setdefault(m.group(1), []).append((m.start(), ""))
        for m in LOCAL_ARRAY_RE.finditer(text):
            items = split_top(m.group(2), ",")
            values = [literal_value(unwrap(e)) for e in items]
            icons = 2 * sum(v in ICON_NAMES for v in values) > len(values)
            for expr, v in zip(items, values):
                if not (icons and v in ICON_NAMES):  # a list of picture names
                    self.locals.setdefault(m.group(1), []).append((m.start(), expr))

    def line_of(self, i):
        lo, hi = 0, len(self.lines) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.lines[mid] <= i:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def fn_at(self, i):
        best = None
        for f in self.fns:
            if f[2] < i < f[3] and (best is None or f[2] > best[2]):
                best = f
        return best


# Functions giving a use prompt, "[key] action": the prompt line draws the key and the action apart.
PROMPTS = {"thing_prompt", "prompt_line", "station_prompt", "side_job_thing_prompt", "side_job_prompt",
           "vehicle_prompt", "berth_prompt", "rail_prompt", "aim_prompt_text", "person_prompt",
           "campobj_pack_prompt", "water_prompt", "downed_help_prompt"}


def renumber(text):
    """The placeholders numbered from {1} again, in the order they come."""
    seen = {}
    return re.sub(r"\{(\d+)\}", lambda m: "{%d}" % seen.setdefault(m.group(1), len(seen) + 1), text)


def icon_names():
    """The names of the interface pictures (gen_ui_pics.cpp), which tables hold beside their texts."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assetgen", "gen_ui_pics.cpp")
    try:
        with open(path, encoding="utf-8") as f:
            return set(re.findall(r'\{"([\w-]+)",\s*pic_', f.read()))
    except OSError:
        return set()


ICON_NAMES = icon_names()


class Scan:
    """The texts found, each with the places it comes from, and what the text flow reaches."""

    def __init__(self):
        self.found = {}  # text -> [(path, line, how)]
        self.feeds = set()
        self.members = set()  # names of members and globals whose values are drawn
        self.params = {}  # function name -> parameter indices whose values are drawn
        self.paragraphs = set()  # members whose texts a paragraph builder joins with more sentences
        self.joined = []  # (object's fields joined round a run-time part): [field or None for the part]

    def add(self, text, src, i, how):
        path = src.path if src else ""
        if how != "seen in play" and how.replace("call ", "", 1) not in CALLS and path.startswith(NOT_DRAWN_FILES):
            return
        direct = how.replace("call ", "", 1) in CALLS or how.endswith(", a sentence")
        prompt = how.startswith("returned by ") and how[12:].split(",")[0] in PROMPTS
        m = re.match(r"^(?:\[\{\d+\}\]|\])\s*(?=\S)" + (r"|^\{\d+\}\s*(?=[A-Z])" if prompt else ""), text)
        if m:  # a use prompt: the key is drawn apart from the action, which is translated alone
            text = renumber(text[m.end():])
        if not direct and text.startswith(" ") and text[1:2].islower() and text.rstrip()[-1:] in ".!?":
            text = "{1}" + text  # the end of a sentence that starts with a name given at run time
        paragraph = how.endswith(", a paragraph")
        if paragraph and text.strip()[-1:] not in '.!?"':
            return  # the start of a sentence the game finishes at run time, listed joined (scan.joined)
        if not direct and text.strip()[-1:] in ".!?" and (text != text.strip() or how in PARAGRAPHS or paragraph):
            # sentences joined into a paragraph at run time: the lookup takes such a paragraph sentence by sentence
            for p in re.split(r"(?<=[.!?]) ", text.strip()):
                self.add(p, src, i, how + ", a sentence")
            return
        self.found.setdefault(text, []).append((src.path if src else "", src.line_of(i) if src else 0, how))


def refs_of(expr, out):
    """The variables and members an argument expression passes on, one level of '+' and '?:' deep."""
    e = unwrap(expr)
    q = split_top(e, "?")
    alts = split_top("?".join(q[1:]), ":") if len(q) > 1 else [e]
    for a in alts:
        for p in split_top(unwrap(a), "+"):
            m = REF_RE.match(unwrap(p))
            if m:
                out.append((m.group(1), m.group(2)))


def texts_at(scan, src, i, expr, how):
    found = set()
    texts_of(expr, found, scan.feeds)
    for t in found:
        scan.add(t, src, i, how)


def arg_flow(scan, src, i, arg, how, depth=0):
    """The texts of an argument drawn at i: its literals, the locals it reads (through what they are
    given in the function), and the members and parameters it reads, which the later passes follow
    to their assignments and to the calls that pass them on."""
    texts_at(scan, src, i, arg, how)
    refs = []
    refs_of(arg, refs)
    fn = src.fn_at(i)
    for obj, name in refs:
        if fn and not obj and name in fn[1]:
            scan.params.setdefault(fn[0], set()).add(fn[1].index(name))
        elif not obj and name in src.locals:
            if depth >= 4:
                continue
            lo, hi = (fn[2], fn[3]) if fn else (0, len(src.text))
            for at, expr in src.locals[name]:
                if lo <= at < hi or src.fn_at(at) is None:  # in this function, or at file scope
                    arg_flow(scan, src, i, expr, how, depth + 1)
            for n, at, expr in src.assigns:
                if n == name and lo < at < hi and (at, expr) not in src.locals[name]:
                    arg_flow(scan, src, i, expr, how, depth + 1)
        elif len(name) > 1 and name not in NOT_TEXT:
            scan.members.add(name)
            if not obj:
                scan.feeds.add(name)  # a table or a global by name


# Calls that join their text with more sentences at run time: its texts are listed by sentence.
PARAGRAPHS = {"call survey_chapter_add"}
# The same for texts that reach such a call through members: the call and the argument's index.
PARAGRAPH_ARGS = {"survey_chapter_add": 1}
# Calls whose texts the callee joins with a count before it keeps them: name -> (the parameter
# indices of the verb, the nouns (singular, plural) and the plain texts).
COUNTED = {"survey_step_add": (2, (3, 4), (5,)), "st_count": (2, (3, 4), (5,))}
# Calls whose texts go to the log or to files, never to the screen, though a parameter name says "text".
NOT_DRAWN = {"refuse", "launcher_log", "nettest_cue_send", "chat_send", "user_dir", "env_folder", "cache_dir",
             "program_build", "program_log", "gvk_compute_pipeline", "kit_model", "text_draw", "pack_check",
             "json_write", "json_escape", "relaunch", "telemetry_player_id_use", "update_pack_id", "guest_save_path",
             "wardrobe_list", "wardrobe_hair_list", "look_part_name", "sound_clip_load", "creator_log", "map_pin_icon_key",
             "gvk_warm_early", "gvk_warm_note_end"}
# Files whose texts reach no screen: the network test harness and the file formats.
NOT_DRAWN_FILES = ("party/nettest.cpp", "runtime/json.cpp", "runtime/userdir.cpp", "runtime/pack.cpp", "render3d/",
                   "services/update_pkg.cpp")


def counted_texts(scan, src, i, name, args):
    verb, nouns, plain = COUNTED[name]
    v = literal_value(unwrap(args[verb])) if verb < len(args) else None
    for k in nouns:
        n = literal_value(unwrap(args[k])) if k < len(args) else None
        if v is not None and n is not None:
            scan.add(v + " {1}" + (" " + n if n else ""), src, i, "call " + name)
    for k in plain:
        if k < len(args):
            texts_at(scan, src, i, args[k], "call " + name)


def scan_file(scan, src):
    for m in CALL_RE.finditer(src.text):
        before = src.text[max(0, m.start() - 12):m.start()]
        if re.search(r"(int32_t|void|int|bool|float|const char\*|std::string)\s+$", before):
            continue  # a definition or declaration
        args, _ = call_args(src.text, m.end())
        for a in args:
            arg_flow(scan, src, m.start(), a, m.group(1))


STRUCT_RE = re.compile(r"\bstruct\s+([A-Za-z_]\w*)\s*\{")
ROWS_RE = re.compile(r"\b([A-Za-z_]\w*)\s+(?:const\s+)?([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)+=\s*\{")


def fields_of(text):
    """The member names of a struct's body, in order."""
    fields = []
    for decl in text.split(";"):
        decl = re.sub(r"\{[^}]*\}|=[^,]*", "", decl).strip()
        pointer = re.search(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(", decl)
        if pointer:  # a function pointer member
            fields.append(pointer.group(1))
            continue
        if not decl or "(" in decl:
            continue
        parts = [p.strip() for p in decl.split(",")]
        for k, p in enumerate(parts):
            nm = re.search(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*$", p)
            if nm and (k > 0 or " " in p.replace("*", " ").strip()):
                fields.append(nm.group(1))
    return fields


INLINE_ROWS_RE = re.compile(r"\s*([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)+=\s*\{")


def table_rows(src, structs):
    """Tables of struct rows: (table name, the struct's fields, offset of the table's '{'), for a
    table of a named struct and for one declared with its struct (struct {...} name[] = {...})."""
    out = []
    own = struct_fields(src)  # a struct of this file before one of the same name elsewhere
    for m in ROWS_RE.finditer(src.text):
        fields = own.get(m.group(1)) or structs.get(m.group(1))
        if fields:
            out.append((m.group(2), fields, m.end() - 1))
    for m in re.finditer(r"\bstruct\s*\w*\s*\{", src.text):
        b = body(src.text, m.end() - 1)
        end = m.end() + len(b) + 1
        r = INLINE_ROWS_RE.match(src.text, end)
        if r:
            out.append((r.group(1), fields_of(b), r.end() - 1))
    return out


def struct_fields(src):
    return {m.group(1): fields_of(body(src.text, m.end() - 1)) for m in STRUCT_RE.finditer(src.text)}


def rows_of(text):
    """The top-level elements of a brace list, each a row's text."""
    return [r for r in split_top(text, ",") if r.strip()]


def paragraph_members(scan, expr):
    """The members an argument of a paragraph builder reads, and the members of one object it joins
    round a run-time part (row.before + look + row.after)."""
    q = split_top(unwrap(expr), "?")
    alts = split_top("?".join(q[1:]), ":") if len(q) > 1 else [unwrap(expr)]
    for a in alts:
        parts, objs = [], set()
        for p in split_top(unwrap(a), "+"):
            m = REF_RE.match(unwrap(p))
            if m and m.group(1):
                parts.append(m.group(2))
                objs.add(m.group(1))
                scan.paragraphs.add(m.group(2))
            else:
                parts.append(None)
        if len(objs) == 1 and sum(p is not None for p in parts) >= 2 and parts not in scan.joined:
            scan.joined.append(parts)


def joined_row(scan, src, at, table, fields, cells, parts):
    """A row's texts of joined members with the run-time parts as placeholders; none when a member of
    it is no literal in this row."""
    if not all(p is None or p in fields for p in parts):
        return False
    key, n = "", 0
    for p in parts:
        if p is None:
            n += 1
            key += "{%d}" % n
            continue
        k = fields.index(p)
        v = literal_value(unwrap(cells[k])) if k < len(cells) else None
        if v is None:
            return False
        key += v
    scan.add(key, src, at, "table " + table + ", a paragraph")
    return True


def builders(srcs, structs):
    """Functions that build a struct from their parameters (return {a, b, ...};): name -> (the
    struct's fields, the returned elements)."""
    out = {}
    for src in srcs:
        for m in BUILDER_RE.finditer(src.text):
            fields = structs.get(m.group(1))
            if fields:
                out[m.group(2)] = (fields, params_of(m.group(3)), split_top(m.group(4), ","), src, m.start())
    return out


BUILDER_RE = re.compile(r"\b([A-Za-z_]\w*)\s+([A-Za-z_]\w*)\s*\(([^;{}()]*)\)\s*\{\s*return\s*\{([^;{}]*)\}\s*;\s*\}")


def follow(scan, srcs):
    """Follows the drawn members and parameters to where their texts are given: assignments,
    push_back, rows of tables of structs, and the arguments of the calls that pass them on."""
    structs = {}
    for src in srcs:
        structs.update(struct_fields(src))
    # The tables of each file, found once: the rounds below read them again.
    rows = {}
    built = builders(srcs, structs)
    for src in srcs:
        for f, k in PARAGRAPH_ARGS.items():
            for start, end in src.calls.get(f, []):
                args, _ = call_args(src.text, end)
                if k < len(args):
                    paragraph_members(scan, args[k])
    done_members, done_params = set(), {}
    while True:
        for name, (fields, names, elems, src, at) in built.items():
            for k, e in enumerate(elems):
                if k < len(fields) and fields[k] in scan.members:
                    e = unwrap(e)
                    if e in names:
                        scan.params.setdefault(name, set()).add(names.index(e))
                    elif not (literal_value(e) or "x").endswith(" "):  # a piece of a longer text
                        texts_at(scan, src, at, e, "built by " + name)
        members = scan.members - done_members
        params = {f: ix - done_params.get(f, set()) for f, ix in scan.params.items()}
        params = {f: ix for f, ix in params.items() if ix}
        if not members and not params:
            return
        done_members |= members
        for f, ix in params.items():
            done_params.setdefault(f, set()).update(ix)
        for src in srcs:
            for name, at, expr in src.assigns:
                if (src.fn_at(at) or ("",))[0] in NOT_DRAWN:
                    continue
                brace = expr.strip().startswith("{") and expr.strip().endswith("}")
                if brace and name in src.elements:  # x[i] = {a, b}: by the fields of x's struct
                    for k, v in enumerate(rows_of(expr.strip()[1:-1])):
                        fields = src.elements[name]
                        if k < len(fields) and fields[k] in scan.members:
                            arg_flow(scan, src, at, v, "member " + fields[k])
                elif brace and name in members:  # a list of texts
                    for v in rows_of(expr.strip()[1:-1]):
                        arg_flow(scan, src, at, v, "member " + name)
                elif name in members:
                    arg_flow(scan, src, at, expr, "member " + name)
            for name, at in src.pushes:
                if name in members:
                    args, _ = call_args(src.text, at)
                    for a in args:
                        arg_flow(scan, src, at, a, "member " + name)
            if members and id(src) not in rows:
                rows[id(src)] = table_rows(src, structs)
            for table, fields, start in rows[id(src)] if members else ():
                if not (members | scan.feeds) & set(fields):
                    continue
                for row in rows_of(body(src.text, start)):
                    r = row.strip()
                    if not r.startswith("{"):
                        continue
                    at = src.text.find(r, start)
                    cells = rows_of(r[1:-1])
                    joined = set()
                    for parts in scan.joined:
                        if joined_row(scan, src, at, table, fields, cells, parts):
                            joined |= {p for p in parts if p}
                    for k, v in enumerate(cells):
                        if k < len(fields) and fields[k] in scan.feeds and re.fullmatch(r"\s*[A-Za-z_]\w*\s*", v):
                            scan.feeds.add(v.strip())  # a function kept in the row and called for its text
                        if k < len(fields) and fields[k] in members and fields[k] not in joined:
                            how = "table " + table + (", a paragraph" if fields[k] in scan.paragraphs else "")
                            arg_flow(scan, src, at, v, how)
            for f, ix in params.items():
                if f in NOT_DRAWN:
                    continue
                for start, end in src.calls.get(f, []):
                    before = src.text[max(0, start - 40):start]
                    if re.search(r"(?:int32_t|void|int|bool|float|char\s*\*|std::string&?|\w+\*)\s+$", before):
                        continue
                    args, close = call_args(src.text, end)
                    if re.match(r"\s*(?:const\s*)?\{", src.text[close + 1:close + 12]):
                        continue  # the definition
                    if f in COUNTED:
                        counted_texts(scan, src, start, f, args)
                        continue
                    for k in ix:
                        if k < len(args):
                            arg_flow(scan, src, start, args[k], "call " + f)


# A function returning text, or a table of texts, by name.
TEXT_FN_RE = re.compile(r"(?:const char\s*\*(?:\s*const\s*\*)?|std::string)\s*([A-Za-z_]\w*)\s*\([^;{)]*\)\s*(?:const\s*)?\{")
TEXT_TABLE_RE = re.compile(r"\b([A-Za-z_]\w*)\s*(?:(?:\[[^\]]*\]\s*)+=\s*|(?<=>)\s*\w+\s*=\s*)\{")
VECTOR_TABLE_RE = re.compile(r"\bstd::vector<[^;>]*>\s+([A-Za-z_]\w*)\s*=\s*\{")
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


def icon_columns(b):
    """Offsets in a table's text of the literals in its columns of picture names: a column that
    holds nothing but names of interface pictures, or a flat list that holds mostly such names."""
    rows = [r for r in rows_of(b)]
    if not rows:
        return set()
    flat = not all(r.strip().startswith("{") for r in rows)
    if flat:
        rows = ["{" + b + "}"]
    columns = {}
    base = 0
    for r in rows:
        start = b.find(r.strip(), base)
        base = start + len(r.strip())
        inner = r.strip()[1:-1]
        pos = start + 1
        for k, cell in enumerate(split_top(inner, ",")):
            v = literal_value(unwrap(cell))
            off = pos + (len(cell) - len(cell.lstrip()))
            columns.setdefault(k, []).append((v, off))
            pos += len(cell) + 1
    out = set()
    for cells in columns.values():
        vals = [v for v, _ in cells if v is not None]
        icons = sum(v in ICON_NAMES for v in vals)
        if vals and (icons == len(vals) if not flat else 2 * icons > len(vals)):
            out.update(1 + off for v, off in cells)
    return out


def scan_feeds(scan, srcs):
    """Texts of the functions and tables named in translating calls: the values a function returns
    and the literals of a table; followed through the functions those return in turn."""
    done, todo = set(), set(scan.feeds)
    fns, tables, structs = {}, {}, {}
    for src in srcs:
        structs.update(struct_fields(src))
    for src in srcs:
        for m in TEXT_FN_RE.finditer(src.text):
            fns.setdefault(m.group(1), []).append((src, m.end() - 1))
        rows = {r[0] for r in table_rows(src, structs)}
        for m in list(TEXT_TABLE_RE.finditer(src.text)) + list(VECTOR_TABLE_RE.finditer(src.text)):
            if m.group(1) not in rows and m.group(1) not in NOT_TEXT_TABLES:  # rows of structs go by field
                tables.setdefault(m.group(1), []).append((src, m.end() - 1))
    while todo:
        name = todo.pop()
        if name in done:
            continue
        done.add(name)
        before = set(scan.feeds)
        for src, at in fns.get(name, []):
            b = body(src.text, at)
            for r in RETURN_RE.finditer(b) if name not in NOT_DRAWN else ():
                arg_flow(scan, src, at + 1 + r.start(1), r.group(1), "returned by " + name)
        for src, at in tables.get(name, []):
            b = body(src.text, at)
            icons = icon_columns(b)
            for lit in re.finditer(r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*', b):
                if ICON_ARG_RE.search(b[max(0, lit.start() - 24):lit.start()]):
                    continue  # an icon's name, never drawn as text
                v = literal_value(lit.group(0))
                if v is not None and 1 + lit.start() not in icons:
                    scan.add(v, src, at + 1 + lit.start(), "table " + name)
        todo |= scan.feeds - before - done


def wanted(text):
    """A text for a reader: letters, no printf format, and no identifier, path or file name."""
    t = text.strip()
    if re.search(r"%[-+ 0#]*(?:\d+|\*)?(?:\.\d+)?(?:l|ll|h|z)?[diouxXeEfgGcsp]", t.replace("%%", "")):
        return False  # a printf format
    if not any(c.isalpha() for c in t):
        # a template of run-time parts only: listed when it has more than spaces between them, as
        # "+{1} {2}", since its parts are translated through it
        bare = re.sub(r"\{\d+\}|\s", "", t)
        return "{" in t and bare != "" and "|" not in t and "/.." not in t and t.count("[") == t.count("]")
    if t.startswith(("#", "-")) or "\\" in t or re.search(r"[\w}]\.(png|json|wav|ogg|txt|po|ktx2|bin|glsl|spv|gltf|ppm|frag|vert|comp|hdr|csv|nupkg)\b", t):
        return False  # shader source or a file name
    t = re.sub(r"\{\d+\}", "x", t)
    return not re.match(r"^[\w.:/\[\]-]*[_/][\w.:/\[\]-]*$|^[\w-]+\.(png|json|wav|ogg|txt|po|ktx2|bin|glsl|spv)$", t)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, dirs, extra, where = argv[1], [], [], None
    it = iter(argv[2:])
    for a in it:
        if a == "--extra":
            extra.append(next(it))
        elif a == "--where":
            where = next(it)
        else:
            dirs.append(a)
    scan, srcs = Scan(), []
    for d in dirs:
        for root, sub, files in os.walk(d):
            sub[:] = sorted(s for s in sub if s not in SKIP_DIRS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")) and not name.endswith("_test.cpp"):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        srcs.append(Source(path, strip_comments(f.read())))
                    scan_file(scan, srcs[-1])
    while True:  # the two passes feed each other until neither finds more
        size = (len(scan.found), len(scan.members), len(scan.feeds), sum(len(v) for v in scan.params.values()))
        follow(scan, srcs)
        scan_feeds(scan, srcs)
        if size == (len(scan.found), len(scan.members), len(scan.feeds), sum(len(v) for v in scan.params.values())):
            break
    for path in extra:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if line.strip():
                        scan.add(line.rstrip("\n").replace("\\n", "\n"), None, 0, "seen in play")
    found = scan.found
    keys = sorted({escape(t) for t in found if wanted(t)})
    text = "".join(k + "\n" for k in keys)
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
    if where:
        with open(where, "w", encoding="utf-8") as f:
            for t in sorted(found, key=escape):
                if wanted(t):
                    for path, line, how in found[t]:
                        f.write("%s\t%s:%d\t%s\n" % (escape(t), path, line, how))
    print("textlist: %d texts" % len(keys))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
