// Seasonal foliage tint and snow line.
#pragma once

void foliage_season_tint();
