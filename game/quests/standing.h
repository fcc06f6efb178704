// The standing meters: the hiker's reputation and the party's, 0..100 each.
#pragma once

extern int rep;
extern int party_rep;
