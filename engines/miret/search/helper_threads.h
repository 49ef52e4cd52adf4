#pragma once
// Start and quit flags of the helper threads, guarded by the Engine's helperLock.

namespace miret {

struct HelperFlags {
  bool parked = false;
  bool quit = false;
};

HelperFlags& helperFlags();

}  // namespace miret
