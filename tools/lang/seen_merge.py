#!/usr/bin/env python3
"""Adds to seen.txt the texts a tour logged with R3D_TR_MISSLOG that the scanned list does not cover.

A logged text is covered when the list holds it, when a listed template matches it, or when it is so
without its outer spaces or sentence by sentence, the way the lookup takes a text. Texts without a
letter and the names of the valley's people (shown as they are) are left out.

The log is read from the line "# langtour: qq" on, up to the next such line: the pass of the tour
in the pseudo language qq, whose catalogue (written by --pseudo) translates every listed text to
itself between guillemets. So a text logged there is one the list lacks; one that holds a guillemet
was translated already and is handed to the lookup a second time, which needs no entry. Numbers in
an added text become placeholders.

usage: seen_merge.py MISSLOG TEXTS SEEN [PEOPLE_SOURCE]
         prints the texts it added, one a line
       seen_merge.py --pseudo TEXTS OUT
         writes the qq catalogue of the listed texts
"""
import re
import sys


def unescape(key):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), key)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def template_re(key):
    parts = re.split(r"\{\d+\}", key)
    return re.compile("^" + "(.+?)".join(re.escape(p) for p in parts) + "$", re.S)


class Covered:
    """Whether the lookup would find a text: exactly, or through a template whose captured parts
    are numbers, names or texts it finds in turn (an article in front dropped)."""

    def __init__(self, texts, names):
        self.exact = set(texts)
        self.names = names
        self.templates = [template_re(t) for t in texts if re.search(r"\{\d+\}", t)]

    def part(self, cap, depth):
        if not re.search(r"[^\W\d_]", cap) or cap.strip() in self.names:
            return True
        bare = re.sub(r"^(?:The|the|An|an|A|a) ", "", cap)
        return bare in self.exact or self.one(cap, depth + 1)

    def one(self, text, depth=0):
        if text in self.exact:
            return True
        if depth > 2:
            return False
        for r in self.templates:
            m = r.match(text)
            if m and all(self.part(c, depth) for c in m.groups()):
                return True
        return False

    def __call__(self, text):
        if self.one(text):
            return True
        inner = text.strip(" ")
        if inner != text:
            return self(inner)
        pieces = re.split(r"(?<=[.!?]) ", text)
        return len(pieces) > 1 and all(self.one(p) for p in pieces)


def people_names(path):
    try:
        src = open(path, encoding="utf-8").read()
    except OSError:
        return set()
    m = re.search(r"person_names\s*\[[^\]]*\]\s*\[[^\]]*\]\s*=\s*\{(.*?)\};", src, re.S)
    return set(re.findall(r'"([^"\\]*)"', m.group(1))) if m else set()


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def write_pseudo(texts_path, out):
    with open(out, "w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"X-Language-Name: Pseudo\\n"\n\n')
        for line in open(texts_path, encoding="utf-8"):
            if line.strip():
                t = unescape(line.rstrip("\n"))
                f.write("msgid %s\nmsgstr %s\n\n" % (po_quote(t), po_quote("\u00ab" + t + "\u00bb")))


def numbered(text):
    """Each run of digits a placeholder, numbered in order."""
    n = [0]

    def one(_m):
        n[0] += 1
        return "{%d}" % n[0]
    return re.sub(r"\d+", one, text)


def main(argv):
    if len(argv) == 4 and argv[1] == "--pseudo":
        write_pseudo(argv[2], argv[3])
        return 0
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    log, texts_path, seen_path = argv[1:4]
    names = people_names(argv[4]) if len(argv) == 5 else set()
    texts = [unescape(l.rstrip("\n")) for l in open(texts_path, encoding="utf-8") if l.strip()]
    covered = Covered(texts, names)
    seen = [l.rstrip("\n") for l in open(seen_path, encoding="utf-8") if l.strip()]
    have = set(seen)
    added = []
    section = False
    for line in open(log, encoding="utf-8", errors="replace"):
        if line.startswith("# langtour: "):
            section = line.strip() == "# langtour: qq"
            continue
        key = line.rstrip("\n")
        text = unescape(key)
        if not section or not key.strip() or not re.search(r"[^\W\d_]", text) or re.search("[\u00ab\u00bb]", text):
            continue
        if re.fullmatch(r"[A-Z]{1,2}", text.strip()) or text.endswith("_") or text == "Pseudo":
            continue  # a key's letter, a compass point, a field being typed in, the pseudo language's name
        if text.strip() in names or covered(text):
            continue
        key = escape(numbered(text))
        if key in have or covered(unescape(key)):
            continue
        have.add(key)
        added.append(key)
    if added:
        with open(seen_path, "w", encoding="utf-8") as f:
            f.write("".join(k + "\n" for k in sorted(set(seen) | set(added))))
    for k in added:
        print(k)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
