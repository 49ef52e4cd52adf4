#pragma once
// UCI options: registration, listing and the setoption command.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velsun {

// Variables of the options whose users read them directly. The thread count
// is `requestedThreads` (frontend/threads.h).
struct Options {
    std::int32_t ponder = 1;
    std::int32_t hashMegabytes = 128;
    std::int32_t tableMemory = 128;
    std::int32_t multiPv = 1;
    std::int32_t ownBook = 1;
    std::string bookFile = "velsun.bin";
    std::int32_t bestBookLine = 0;
    std::string logFileName;
    std::string hashFileName;
    std::int32_t chess960 = 0;
    std::int32_t analyseMode = 0;
    std::int32_t useLmr = 1;
    std::int32_t nullMovePruning = 1;
    std::int32_t minimalReporting = 0;
    std::int32_t suppress = 0;
    std::int32_t overheadMs = 30;
    std::int32_t timeUsage = 0;
    std::int32_t useSyzygy = 1;
    std::string syzygyPath;
    std::int32_t syzygyProbeDepth = 2;
    std::int32_t syzygyProbeLimit = 6;
    std::int32_t syzygy50MoveRule = 1;
    std::int32_t kingSafety = 65;
    std::int32_t selectivity = 131;
    std::int32_t reduction = 0;
    std::int32_t dynamism = 110;
    std::int32_t contempt = 10;
    std::int32_t whiteContempt = 0;
    std::int32_t magnify = 88;
};
extern Options options;

struct UciOption {
    std::uint64_t idx = 0;
    std::string type = "<unknown>";
    std::int32_t* number = nullptr;  // check and spin
    std::string* text = nullptr;     // string
    std::function<void(std::int32_t)> onNumber;
    std::function<void(const std::string&)> onText;
    std::function<void()> onButton;
    std::int32_t min = 0;
    std::int32_t max = 0;
};

// Names compared after conversion to lower case; a prefix sorts first.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using OptionMap = std::map<std::string, UciOption, CaseInsensitiveLess>;
extern OptionMap optionMap;

// Registers the options in their listing order; stores every default.
void registerOptions();

std::string optionValueText(const UciOption& option);
std::string optionLine(const UciOption& option);
// "option name <name> <optionLine>\n" for every option in registration order.
std::string optionList();

void setNumeric(UciOption& option, std::int32_t n);
void setFromText(UciOption& option, const std::string& text);

struct SetOptionResult {
    bool found = false;
    bool changed = false;
    std::string name;
};
// Reads "setoption [name <words>] [value <text>]"; `words` are the line's
// words (the first is "setoption"), `line` the whole line.
SetOptionResult applySetOption(const std::vector<std::string>& words, const std::string& line);

// The "setoption" command: applies the option, reports an unknown name, then
// re-derives what depends on the options and applies thread and table changes.
void setOptionCommand(const std::vector<std::string>& words, const std::string& line);

// Leading decimal number of `text` (optional sign), saturated to 32 bits;
// 0 when there is none.
std::int32_t leadingInteger(const std::string& text);

} // namespace velsun
