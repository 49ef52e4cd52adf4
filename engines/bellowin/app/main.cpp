// Bellowin: starts in console mode; "u" or "uci" switches to UCI for good.
#include "app/console.h"
#include "app/display.h"
#include "io/input.h"
#include "platform/console.h"

int main() {
    platform::ignoreBrokenPipe();
    bellowin::initInput();
    bellowin::initEngine();
    bellowin::runConsole();
}
