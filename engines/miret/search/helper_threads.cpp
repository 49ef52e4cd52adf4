#include "search/helper_threads.h"

namespace miret {

HelperFlags& helperFlags() {
  static HelperFlags flags;
  return flags;
}

}  // namespace miret
