#pragma once
// Slider geometry without tables: relevant-occupancy masks and attack sets
// found by walking each direction. Used to fill the magic tables and to check them.

#include "board/types.h"

namespace pelgrave {

// Squares whose occupancy decides the slider's attacks (edges and the square itself left out).
Bitbrett RelevanteMaske(int feld, bool laeufer);
// Attacks found by stepping each direction up to and including the first occupied square.
Bitbrett GleitAngriffeLangsam(int feld, Bitbrett belegt, bool laeufer);

} // namespace pelgrave
