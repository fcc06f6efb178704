// Forest planting.
#pragma once

void forest_plant();
