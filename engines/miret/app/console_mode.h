#pragma once
// The protocol object of the console mode. The console loop (XBoardEngine::consoleLoop)
// talks to standard output directly, so no start-up path creates one; it keeps every
// protocol operation abstract.
#include "app/protocol.h"

namespace miret {

class ConsoleProtocol : public Protocol {
 public:
  explicit ConsoleProtocol(Engine* owner) : Protocol(owner) {}
};

}  // namespace miret
