#include "game/trip/shore_field.h"

// No shore grid yet.
void shore_field_build() {}
