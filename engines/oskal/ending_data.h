// The six packed ending tables linked into the program.
#pragma once

#include <platform/resource.h>

#include "endgame.h"

namespace oskal {

// The zlib stream of a compiled-in table (every table but kTableKrpkr).
platform::Resource PackedEndingStream(EndingTable table);

}  // namespace oskal
