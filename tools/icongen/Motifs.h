// The two pictures the programs carry: the application icon (a relay board) and the window
// icon (a toggle switch), deliberately unlike each other so the two are never confused.
#pragma once

#include "Raster.h"

#include <vector>

std::vector<Shape> RelayBoardMotif();
std::vector<Shape> ToggleSwitchMotif();
