// Bellowin: starts in console mode; "u" or "uci" switches to UCI for good.
#include "app/console.h"
#include "app/display.h"
#include "io/input.h"
#include "io/log_sink.h"
#include "platform/console.h"
#include "uci/uci.h"

#if defined(__SANITIZE_THREAD__)
// The standard-input reader's thread is never joined (it may sit in a read while the
// process ends), which the thread sanitizer would report as a leak at every exit.
extern "C" const char* __tsan_default_options() { return "report_thread_leaks=0"; }
#endif

int main() {
    platform::ignoreBrokenPipe();
    bellowin::strengthLog = bellowin::problemLog;
    bellowin::initInput();
    bellowin::initEngine();
    bellowin::runConsole();
}
