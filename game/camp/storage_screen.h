// The storage screen: the open store (own stash or party crate) beside the pack, with tiles and their
// popup, "Empty the pack", the money steppers and, on the own stash, the tent colour.
#pragma once
#include <string>

struct StorageScreen {
    int pack_sel;   // item kind selected in the pack column, -1 none
    int store_sel;  // item kind selected in the store column, -1 none
    int put;        // dollars in the left stepper
    int take;       // dollars in the right stepper
};
// Kept while the screen is closed and opened again.
extern StorageScreen storage_state;

// One frame of the screen; non-zero when Close was pressed.
int storage_screen();
// The height of a one-column list of a count table.
int storage_list_height(const int* counts, int row);
// The line under the title: used spaces, capacity and what the store is.
std::string storage_capacity_line();
// The "Empty the pack" press: everything that fits into the open store, with its toasts.
void storage_empty_pack();
