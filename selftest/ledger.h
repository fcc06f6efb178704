// What the ledger self-tests share: a byte-exact text search, a tree removal that never follows a
// link, and the clean-up of the tests that write home or trip files.
#pragma once

// 1 when part occurs in text as consecutive bytes (case-sensitive); an empty part is in every text.
int selftest_text_contains(const char* text, const char* part);
// Deletes what path names and everything below it; a symbolic link goes as the link itself, its
// target never listed, followed or deleted. 0 when nothing of that name exists, else the result of
// removing path itself.
int selftest_remove_tree(const char* path);
// home.json, home.bak.json, trip.json and trip.bak.json removed, the home cleared, and a fresh
// main-story trip on the home map.
void selftest_ledger_clean_up();
// Test 28's own reading of Ledger step (chapter, step) from the trip's state; a step past a
// chapter's last answers as its last, a chapter outside 0..7 as chapter 8's only step.
int selftest_ledger_step_met(int chapter, int step);
