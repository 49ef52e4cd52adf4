// Bellowin: starts in console mode; "u" or "uci" switches to UCI for good.
#include "app/console.h"
#include "app/display.h"
#include "io/input.h"
#include "io/log_sink.h"
#include "platform/console.h"
#include "uci/uci.h"

int main() {
    platform::ignoreBrokenPipe();
    bellowin::strengthLog = bellowin::problemLog;
    bellowin::initInput();
    bellowin::initEngine();
    bellowin::runConsole();
}
