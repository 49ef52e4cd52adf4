#include "tarno_support/sync.h"

#include <system_error>

#include "tarno_support/errors.h"

namespace tarno_support {

namespace {

// The platform event reports refusals of the system as std::system_error.
template <class Operation>
void Checked(Operation operation, const char* what)
{
    try {
        operation();
    } catch (const std::system_error&) {
        throw InternalError("EventObject", what);
    }
}

platform::Event::Reset ResetMode(bool manualReset)
{
    return manualReset ? platform::Event::Reset::Manual : platform::Event::Reset::Automatic;
}

} // namespace

Event::Event(bool manualReset, bool initiallySet) : event_(ResetMode(manualReset), initiallySet) {}

void Event::Set()
{
    Checked([this] { event_.set(); }, "CantSetEvent");
}

void Event::Reset()
{
    Checked([this] { event_.reset(); }, "CantResetEvent");
}

std::int32_t Event::Wait()
{
    Checked([this] { event_.wait(); }, "CantBlockEventObject");
    return 0;
}

void SleepMilliseconds(std::int32_t ms)
{
    platform::sleepMs(ms);
}

} // namespace tarno_support
