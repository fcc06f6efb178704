#!/usr/bin/env python3
"""Cases of the text list: small sources, the keys they must give and the ones they must not."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = [
    ("a literal and a template",
     'void f(int n) { ui_text(0, 0, 20, "Settings", 4, 1.0f); toast(("Day " + std::to_string(n)).c_str()); }',
     ["Settings", "Day {1}"], []),
    ("a table of struct rows, by the field that is drawn",
     'struct Row { const char* icon; const char* label; int n; };\n'
     'static const Row rows[] = {{"tent", "Sleep in the tent", 1}, {"boots", "Walk", 2}};\n'
     'void f(int i) { ui_text(0, 0, 20, rows[i].label, 4, 1.0f); }',
     ["Sleep in the tent", "Walk"], ["tent", "boots"]),
    ("a table declared with its struct",
     'void f() { struct { const char* label; int* key; } rows[] = {{"Invert mouse Y", nullptr}};\n'
     'for (auto& r : rows) ui_toggle(0, 0, 10, 10, r.label, 0); }',
     ["Invert mouse Y"], []),
    ("a text kept by one function and drawn by another",
     'struct Q { std::string title; };\nQ q;\n'
     'static void quest_def(int i, const char* title) { q.title = title; }\n'
     'void init() { quest_def(0, "Meadow count"); }\n'
     'void draw() { ui_text(0, 0, 20, q.title.c_str(), 4, 1.0f); }',
     ["Meadow count"], []),
    ("a wrapper passes its parameter on",
     'static void said(const std::string& text) { toast(text.c_str()); }\n'
     'void f(const char* what) { said(std::string("Set the ") + what + " down."); }',
     ["Set the {1} down."], []),
    ("a local given its text in branches, a choice of literals, a use prompt",
     'static std::string prompt_line(int k, int n) {\n'
     '    if (k) return "] Sleep in your tent";\n'
     '    return std::string(n ? "] Photograph the Bells again (" : "] Photograph the Bells (") + name(n) + ")"; }\n'
     'std::string thing_prompt(int k) { return prompt_line(k, 0); }\n'
     'void hud() { std::string r; if (1) r = thing_prompt(1); const std::string main = r;\n'
     '    ui_text_fit(0, 0, 20, 100, main.c_str(), 4, 1.0f, false); }',
     ["Sleep in your tent", "Photograph the Bells ({1})", "Photograph the Bells again ({1})"],
     ["] Sleep in your tent"]),
    ("a count joined by the callee, and a paragraph keyed by its sentences",
     'struct Step { std::string label, where; };\nStep steps[8];\n'
     'void story_add_step(int k, const std::string& label, const std::string& where) {\n'
     '    steps[k].label = label; steps[k].where = where; }\n'
     'void survey_step_add(int kind, int base, const std::string& verb, const std::string& noun,\n'
     '                     const std::string& plural, const std::string& hint) {\n'
     '    story_add_step(kind, verb + " " + noun, hint); }\n'
     'void survey_chapter_add(const std::string& title, const std::string& intro) {\n'
     '    story_add_step(0, title, intro); }\n'
     'void draw(int k) { ui_text(0, 0, 20, steps[k].label.c_str(), 4, 1.0f);\n'
     '    ui_text(0, 0, 20, steps[k].where.c_str(), 4, 1.0f); }\n'
     'void f() { survey_step_add(0, 8, "Gather", "firewood", "firewood", "under the trees");\n'
     '    survey_step_add(2, 1, "Get through", "cold night", "cold nights", "by the fire");\n'
     '    survey_chapter_add("The Early Snow", "Snow came down. The cold is in everything."); }',
     ["Gather {1} firewood", "Get through {1} cold night", "Get through {1} cold nights", "under the trees",
      "The Early Snow", "Snow came down.", "The cold is in everything."],
     ["Gather", "Snow came down. The cold is in everything."]),
    ("rows built by a function, paragraphs joined round a run-time part",
     'struct Step { const char* label; const char* where; };\n'
     'static constexpr Step st_deed(int sub, const char* label, const char* where) { return {label, where}; }\n'
     'struct Row { const char* before; const char* after; Step steps[2]; };\n'
     'static const Row ROWS[] = {{"Somebody saw ", " on the meadow. Ada wants it.", {st_deed(1, "Feed it", "by the lake")}},\n'
     '                           {"June has seen the trout. It is big.", nullptr, {st_deed(2, "Fish", "the dock")}}};\n'
     'std::string label; void survey_chapter_add(const std::string& t, const std::string& intro) { label = intro; }\n'
     'void draw() { ui_text(0, 0, 20, label.c_str(), 4, 1.0f); }\n'
     'void add(int k, const std::string& look) { const Row& row = ROWS[k];\n'
     '    survey_chapter_add("T", row.after ? row.before + look + row.after : std::string(row.before));\n'
     '    story_step(row.steps[0].label, row.steps[0].where); }\n'
     'std::string s1, s2; void story_step(const char* a, const char* b) { s1 = a; s2 = b; }\n'
     'void draw2() { ui_text(0, 0, 20, s1.c_str(), 4, 1.0f); ui_text(0, 0, 20, s2.c_str(), 4, 1.0f); }',
     ["Somebody saw {1} on the meadow.", "Ada wants it.", "June has seen the trout.", "It is big.", "Feed it",
      "by the lake", "Fish", "the dock"],
     ["Somebody saw", " on the meadow. Ada wants it.", "June has seen the trout. It is big."]),
    ("log lines, file names and pictures stay out",
     'void f() { printf("load: %s\\n", "x"); ui_text(0, 0, 20, "assets/kit/font.png", 4, 1.0f);\n'
     '    static const char* keys[] = {"tent", "boots", "paw"}; ui_text(0, 0, 20, keys[0], 4, 1.0f); }',
     [], ["assets/kit/font.png", "tent", "paw"]),
]


class TextList(unittest.TestCase):
    def test_cases(self):
        for name, src, want, not_want in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                os.makedirs(os.path.join(d, "game"))
                with open(os.path.join(d, "game", "a.cpp"), "w") as f:
                    f.write(src)
                out = os.path.join(d, "texts.txt")
                subprocess.run([sys.executable, os.path.join(HERE, "textlist.py"), out, "game"], cwd=d,
                               check=True, capture_output=True)
                with open(out, encoding="utf-8") as f:
                    keys = set(f.read().splitlines())
                for k in want:
                    self.assertIn(k, keys)
                for k in not_want:
                    self.assertNotIn(k, keys)


if __name__ == "__main__":
    unittest.main()
