// Ground cover: grass cards, flowers, tufts and the carpet.
#pragma once

void cover_plant();
