// The album and the photo view: the roll in a sortable grid of eight a page, one photo large with
// its details, cover and delete; what Ada pays for a photo and selling the roll.
#pragma once

struct AlbumState {
    int page;
    int sort;  // 0 newest first, 1 best first, 2 by subject
    int order[40];
    int open;   // the roll index shown large, -1 the grid
    int cover;  // -1 none
    int armed;  // the roll index whose Delete asks again, -1 none
};
extern AlbumState album_state;

void album_screen(int x, int y, int w, int h);
// Draws the open photo over the whole screen; 0 when it closed itself.
int photo_view();
void photo_view_open(int i);
void photo_view_close();
bool photo_view_is_open();
// Moves by step with wrap-around and disarms Delete.
void photo_view_step(int step);
void album_sort();
const char* album_sort_word();
void photo_delete(int i);
int photo_sale_value(int i);
float photo_grade_factor(int score);
int photos_sell_all();
