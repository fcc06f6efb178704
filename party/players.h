// The party's player table.
#pragma once

// Hikers in the party, the local one included; 1 when there is no table.
int ply_count();
