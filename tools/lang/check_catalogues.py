#!/usr/bin/env python3
"""Checks the shipped catalogues against the list of texts the game translates.

Fails when msgfmt --check rejects a catalogue, when an entry's msgstr names other placeholders
than its msgid, when a msgstr uses a letter the default font does not draw, or when a listed
text has no entry in a catalogue and is not on the list of still-untranslated texts. An entry of
that list that is translated now (or no longer listed) fails too, so the list only shrinks.

usage: check_catalogues.py TEXTS LANG_DIR UNTRANSLATED FONT_SOURCE [--write]
  --write  rewrites UNTRANSLATED to the texts that are missing now.
"""
import os
import re
import subprocess
import sys

PLACEHOLDER = re.compile(r"\{(\d+)\}")


def unquote(line):
    i = line.find('"')
    if i < 0:
        return ""
    out, j = [], i + 1
    while j < len(line) and line[j] != '"':
        if line[j] == "\\" and j + 1 < len(line):
            c = line[j + 1]
            out.append({"n": "\n", "t": "\t"}.get(c, c))
            j += 2
        else:
            out.append(line[j])
            j += 1
    return "".join(out)


def po_entries(text):
    """(msgid, msgstr) pairs as the game's reader takes them."""
    entries, cur, mode = [], None, None
    for raw in text.split("\n"):
        line = raw.strip(" \t\r")
        if line.startswith("msgid "):
            if cur:
                entries.append(cur)
            cur, mode = [unquote(line[6:]), "", False], "id"
        elif line.startswith("msgstr ") and cur:
            cur[1], cur[2], mode = unquote(line[7:]), True, "str"
        elif line.startswith('"') and cur and mode:
            cur[0 if mode == "id" else 1] += unquote(line)
        else:
            mode = None
            if cur and cur[2]:
                entries.append(cur)
                cur = None
    if cur:
        entries.append(cur)
    return [(e[0], e[1]) for e in entries if e[0] and e[1]]


def font_codes(path):
    src = open(path, encoding="utf-8").read()
    codes = set()
    for a, b in re.findall(r"range\((0x[0-9A-Fa-f]+|\d+),\s*(0x[0-9A-Fa-f]+|\d+)\)", src):
        codes.update(range(int(a, 0), int(b, 0) + 1))
    m = re.search(r"for \(int32_t p : \{([^}]*)\}", src)
    if m:
        codes.update(int(x, 0) for x in re.findall(r"0x[0-9A-Fa-f]+|\d+", m.group(1)))
    return codes


def unescape(key):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), key)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def main(argv):
    args = [a for a in argv[1:] if a != "--write"]
    if len(args) != 4:
        sys.stderr.write(__doc__)
        return 2
    write = "--write" in argv
    texts_path, lang_dir, untranslated_path, font_path = args
    texts = [unescape(l.rstrip("\n")) for l in open(texts_path, encoding="utf-8") if l.strip()]
    codes = [l.strip(" \t\r\n") for l in open(os.path.join(lang_dir, "languages.txt"), encoding="utf-8")]
    codes = [c for c in codes if c and not c.startswith("#")]
    glyphs = font_codes(font_path)
    known = set()
    if os.path.exists(untranslated_path):
        for l in open(untranslated_path, encoding="utf-8"):
            if "\t" in l and not l.startswith("#"):
                code, key = l.rstrip("\n").split("\t", 1)
                known.add((code, unescape(key)))
    faults, missing = [], []
    for code in codes:
        path = os.path.join(lang_dir, code + ".po")
        r = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path], capture_output=True, text=True)
        if r.returncode != 0:
            faults.append("%s: msgfmt --check rejects it:\n%s" % (path, r.stderr.strip()))
        entries = po_entries(open(path, encoding="utf-8").read())
        exact = set()
        for msgid, msgstr in entries:
            ids, strs = set(PLACEHOLDER.findall(msgid)), set(PLACEHOLDER.findall(msgstr))
            if ids != strs:
                faults.append("%s: placeholders of \"%s\" are {%s}, its translation has {%s}" %
                              (path, escape(msgid), ",".join(sorted(ids)), ",".join(sorted(strs))))
            bad = sorted({c for c in msgstr if ord(c) not in glyphs and c not in "\n\t"})
            if bad:
                faults.append("%s: the default font has no %s (in \"%s\")" %
                              (path, " ".join("U+%04X" % ord(c) for c in bad), escape(msgstr)))
            exact.add(msgid)
        covered = 0
        for t in texts:
            if t in exact:
                covered += 1
                if (code, t) in known:
                    faults.append("%s: \"%s\" is translated now: take it off %s" % (path, escape(t), untranslated_path))
            else:
                missing.append((code, t))
                if (code, t) not in known:
                    faults.append("%s: no entry for \"%s\"" % (path, escape(t)))
        print("%s: %d of %d texts translated" % (code, covered, len(texts)))
    listed = set(texts)
    for code, t in sorted(known):
        if t not in listed or code not in codes:
            faults.append("%s: \"%s\" is no text of the game now: take it off" % (untranslated_path, escape(t)))
    if write:
        with open(untranslated_path, "w", encoding="utf-8") as f:
            f.write("# Texts of the game a shipped catalogue does not translate yet: language, a tab, the text.\n"
                    "# Written by tools/lang/check_catalogues.py --write; only ever shrinks.\n")
            for code, t in missing:
                f.write("%s\t%s\n" % (code, escape(t)))
        print("wrote %s: %d texts" % (untranslated_path, len(missing)))
        faults = [f for f in faults if "no entry for" not in f and "take it off" not in f]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
