#!/usr/bin/env python3
"""Writes the listed texts that a shipped catalogue does not translate yet as a .po file for the
translators: msgstr empty, each entry with the places it comes from (#:) and, where it helps, a note
on where the game shows it and who says it (#.).

usage: missing_po.py TEXTS PLACES LANG_DIR OUT [--skip PO]...
  TEXTS   the list textlist.py writes
  PLACES  the --where file textlist.py writes beside it
  --skip  texts already handed out in an earlier file are left out
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_catalogues  # noqa: E402

HEADER = ('msgid ""\nmsgstr ""\n"Project-Id-Version: Tavrin Vero\\n"\n"MIME-Version: 1.0\\n"\n'
          '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n\n')

SPEAKERS = {
    "Ada": "Ada, the ranger (ranger station), speaking",
    "Mateo": "Mateo, who runs the general store at the trailhead, speaking",
    "June": "June, who runs the marina and the dock, speaking",
    "Radio": "the camp radio: news and the ranger's reminders",
}

# (path prefix, how it is drawn or None, note); the first match wins.
NOTES = [
    ("game/hud/advice.cpp", None, "Advice card (the tips rail at the right of the HUD and the advice screen): its one "
     "line, its title, a step of what to do, or its 'later' note"),
    ("game/story/survey_chapters.cpp", "call survey_step_add", "Survey task on the objectives panel and in the journal; "
     "{1} is a count"),
    ("game/story/survey_chapters.cpp", "call survey_chapter_add", "Survey chapter: its title, or one sentence of its "
     "introduction (journal and chapter banner)"),
    ("game/story/survey_optional.cpp", None, "Optional survey chapter: title, introduction or task"),
    ("game/story/survey_plan.cpp", None, "Survey name parts: the event, the year's condition and the extra rule"),
    ("game/story/survey_texts.cpp", None, "Survey briefing: sentences joined into Ada's briefing paragraph"),
    ("game/story/survey_", None, "Survey chapter texts: a task on the objectives panel, the hint under it (where "
     "to go or how), or a chapter's title and introduction"),
    ("game/story/main_story.cpp", "call story_add_chapter", "Main story chapter: title or introduction (journal and "
     "chapter banner)"),
    ("game/story/main_story.cpp", None, "Main story task on the objectives panel; the lower-case texts are the hints "
     "under a task (where to go or how)"),
    ("game/story/", None, "Story and chapter texts (objectives panel, journal, chapter banner)"),
    ("game/items/gear.cpp", None, "Gear (the vendors' Gear tab and the pack): a gear tier's name, what the gear "
     "line does, or where to get it"),
    ("game/items/items.cpp", None, "Item: name, description, or the verb of its use on the tool wheel and in the pack"),
    ("game/items/eating.cpp", None, "Toast after eating or drinking, or the name of an effect shown in the pack"),
    ("game/items/", None, "Pack, tool wheel, camera and album screens"),
    ("game/quests/quest_table.cpp", None, "Quest on the notice board: title or description, and quest toasts"),
    ("game/quests/side_job", None, "Side job (vendors' work): title, the giver's words, the goal, its prompts and "
     "toasts"),
    ("game/quests/journal", None, "Journal: its tabs, records, life list and statistics"),
    ("game/quests/house", None, "Your house: shelf, wall and yard"),
    ("game/quests/", None, "Quests, contracts and the notice board"),
    ("game/hiker/looks.cpp", None, "Hiker creator: a hairstyle or clothing name"),
    ("game/hiker/creator.cpp", None, "Hiker creator screen"),
    ("game/camp/gatherables.cpp", "call plant_type_set", "Label while gathering a plant (shown over the progress "
     "ring)"),
    ("game/camp/thing_use.cpp", None, "Use prompt: shown at the bottom centre after the use key's cap, as [E] Sleep "
     "in your tent"),
    ("game/camp/stations.cpp", None, "Camp station (fire ring, pot, flat stone, smoker, work bench): its use prompt "
     "or message"),
    ("game/camp/", None, "Camp: use prompts, messages and toasts"),
    ("game/life/species.cpp", None, "Animal name, in lower case: it is used inside sentences"),
    ("game/life/legends.cpp", None, "Legendary animals: the sign texts and rumours ({1} is the legend's name, as "
     "Old Bruin)"),
    ("game/life/vehicles.cpp", None, "Boats and horses: use prompts and messages"),
    ("game/life/vendor_screen.cpp", None, "Vendor screen (trade, talk and gear tabs)"),
    ("game/life/people", None, "The valley's people: their prompts and what they tell you"),
    ("game/life/", None, "Wildlife, fishing and the valley's life"),
    ("game/hud/map", None, "Map screen and its marks"),
    ("game/hud/", None, "HUD"),
    ("game/trip/", None, "The trip: needs, collapse, weather, saving and loading"),
    ("ui/settings_screen.cpp", None, "Settings screen"),
    ("ui/video_page.cpp", None, "Settings, the video page"),
    ("ui/advanced_video.cpp", None, "Settings, the advanced video page"),
    ("ui/screens.cpp", None, "Title, pause and end-of-trip screens"),
    ("ui/", None, "Menus and settings"),
    ("party/", None, "Party (playing together): lobby, roster, votes and messages"),
    ("services/update", None, "Updater window"),
    ("services/launcher", None, "Launcher window"),
    ("services/", None, "Launcher and services"),
    ("platform/input.cpp", None, "Name of a keyboard key (key bindings list and key caps)"),
    ("runtime/app.cpp", None, "Loading screen step"),
]


def note_for(text, places):
    notes = []
    m = re.match(r'^(Ada|Mateo|June|Radio): ', text)
    if m:
        notes.append(SPEAKERS[m.group(1)])
    for path, how in places:
        for prefix, want, note in NOTES:
            if "{1}" in note and "{1}" not in text:
                continue  # a note on a template's count
            if path.startswith(prefix) and (want is None or how.startswith(want)):
                if note not in notes:
                    notes.append(note)
                break
        if len(notes) >= 2:
            break
    if text != text.strip(" "):
        notes.append("keep the spaces at the start and the end: the game lines texts up with them")
    if "{" in text and not any("{1}" in n for n in notes):
        notes.append("{n} are filled in by the game: keep each one, move it where the language wants it")
    return notes


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def main(argv):
    args, skip = [], []
    it = iter(argv[1:])
    for a in it:
        if a == "--skip":
            skip.append(next(it))
        else:
            args.append(a)
    if len(args) != 4:
        sys.stderr.write(__doc__)
        return 2
    texts_path, places_path, lang_dir, out = args
    texts = [check_catalogues.unescape(l.rstrip("\n")) for l in open(texts_path, encoding="utf-8") if l.strip()]
    places = {}
    for line in open(places_path, encoding="utf-8"):
        key, where, how = line.rstrip("\n").split("\t")
        p = where.rsplit(":", 1)
        lst = places.setdefault(check_catalogues.unescape(key), [])
        if (where, how) not in [(w, h) for w, h, _ in lst]:
            lst.append((where, how, p[0]))
    codes = [c.strip() for c in open(os.path.join(lang_dir, "languages.txt"), encoding="utf-8")]
    covered = None
    for code in [c for c in codes if c and not c.startswith("#")]:
        have = {e[0] for e in check_catalogues.po_entries(open(os.path.join(lang_dir, code + ".po"),
                                                                 encoding="utf-8").read())}
        covered = have if covered is None else covered & have
    done = set()
    for path in skip:
        done |= {e[0] for e in check_catalogues.po_entries(open(path, encoding="utf-8").read().replace(
            'msgstr ""', 'msgstr "x"'))}
    missing = [t for t in texts if t not in (covered or set()) and t not in done]
    with open(out, "w", encoding="utf-8") as f:
        f.write(HEADER)
        for t in missing:
            lst = places.get(t, [])
            for n in note_for(t, [(p, h) for _, h, p in lst]):
                f.write("#. %s\n" % n)
            refs = []
            for where, _, _ in lst:
                if where not in refs and not where.endswith(":0"):
                    refs.append(where)
            if refs:
                f.write("#: %s\n" % " ".join(refs[:4]))
            f.write("msgid %s\nmsgstr \"\"\n\n" % po_quote(t))
    print("missing_po: %d texts in %s" % (len(missing), out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
