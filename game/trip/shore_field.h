// The shore-distance field of the current map.
#pragma once

void shore_field_build();
