// Bytes of the packed tables, embedded by the build from the generator's output.
#include "ending_data.h"

PLATFORM_RESOURCE(oskal_kpk)
PLATFORM_RESOURCE(oskal_kpak)
PLATFORM_RESOURCE(oskal_krkp)
PLATFORM_RESOURCE(oskal_kqkp)
PLATFORM_RESOURCE(oskal_kpkp)
PLATFORM_RESOURCE(oskal_krkn)

namespace oskal {

platform::Resource PackedEndingStream(EndingTable table) {
  switch (table) {
    case kTableKpk: return oskal_kpk();
    case kTableKpak: return oskal_kpak();
    case kTableKrkp: return oskal_krkp();
    case kTableKqkp: return oskal_kqkp();
    case kTableKpkp: return oskal_kpkp();
    case kTableKrkn: return oskal_krkn();
    default: return {nullptr, 0};
  }
}

}  // namespace oskal
