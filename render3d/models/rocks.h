// Boulders and stones.
#pragma once

void boulders_place();
void stones_place();
