#!/usr/bin/env python3
"""Adds to seen.txt the texts a tour logged with R3D_TR_MISSLOG that the scanned list does not cover.

A logged text is covered when the list holds it, when a listed template matches it, or when it is so
without its outer spaces or sentence by sentence, the way the lookup takes a text. Texts without a
letter and the names of the valley's people (shown as they are) are left out.

usage: seen_merge.py MISSLOG TEXTS SEEN [PEOPLE_SOURCE]
  prints the texts it added, one a line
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


def main(argv):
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
    for line in open(log, encoding="utf-8", errors="replace"):
        key = line.rstrip("\n")
        text = unescape(key)
        if not key.strip() or key in have or not re.search(r"[^\W\d_]", text):
            continue
        if text.strip() in names or covered(text):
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
