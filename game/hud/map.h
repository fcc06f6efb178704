// The map screen's explored ground as the story reads it.
#pragma once

// The explored share of the map, percent.
int map_explored_share();
