#!/usr/bin/env python3
"""Judges a language tour (tour.sh --check): fails on every HUD overlap it printed, on every pass whose
window did not take its size, and on every text it logged with R3D_TR_MISSLOG in a shipped language
that reads as English.

A logged text reads as English when one of its words (two letters or more, case aside) is a word of
the game's English texts that the language's own catalogue never uses. So a text that is itself a
translation (handed to the lookup a second time), a number, a unit, a key's name the catalogue
keeps, or a name of the valley's people is not one.

usage: tour_check.py OUT MISSLOG TEXTS LANG_DIR [PEOPLE_SOURCE]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_catalogues import po_entries  # noqa: E402
from seen_merge import people_names, unescape  # noqa: E402

WORD = re.compile(r"[^\W\d_]{2,}")


def words(text):
    return {w.lower() for w in WORD.findall(re.sub(r"\{\d+\}", " ", text))}


def english_words(text, english, own):
    """The words of a text that are English and not the language's own."""
    return sorted(w for w in words(text) if w in english and w not in own)


def misses_by_language(path):
    out, lang = {}, None
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("# langtour: "):
            lang = line[len("# langtour: "):].strip()
            out.setdefault(lang, [])
            continue
        text = unescape(line.rstrip("\n"))
        if lang and text.strip() and text not in out[lang]:
            out[lang].append(text)
    return out


def main(argv):
    if len(argv) not in (5, 6):
        sys.stderr.write(__doc__)
        return 2
    out_path, miss_path, texts_path, lang_dir = argv[1:5]
    names = {n.lower() for n in people_names(argv[5])} if len(argv) == 6 else set()
    english = set()
    for line in open(texts_path, encoding="utf-8"):
        english |= words(unescape(line.rstrip("\n")))
    english -= names
    failed = 0
    for line in open(out_path, encoding="utf-8", errors="replace"):
        # A window that kept its size reads the pass's texts at the wrong size.
        if line.startswith("langtour: ") and (" overlap " in line or line.startswith("langtour: the window is ")):
            print(line.rstrip("\n"))
            failed += 1
    for lang, texts in sorted(misses_by_language(miss_path).items()):
        po = os.path.join(lang_dir, lang + ".po")
        if lang in ("en", "qq") or not os.path.exists(po):
            continue
        own = set()
        for _, msgstr in po_entries(open(po, encoding="utf-8").read()):
            own |= words(msgstr)
        bad = [(t, english_words(t, english, own)) for t in texts]
        bad = [(t, w) for t, w in bad if w]
        print("tour: %s: %d texts left untranslated, %d of them read as English" % (lang, len(texts), len(bad)))
        for t, w in bad:
            print("tour: %s reads as English (%s): %s" % (lang, ", ".join(w), t.replace("\n", "\\n")))
        failed += len(bad)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
