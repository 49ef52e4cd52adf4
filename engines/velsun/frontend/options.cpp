#include "frontend/options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "book/opening_book.h"
#include "syzygy/tablebase.h"
#include "eval/eval_tables.h"
#include "search/search_tables.h"
#include "frontend/threads.h"
#include "frontend/uci.h"
#include "frontend/utilities.h"
#include "platform/console.h"
#include "syzygy/registry.h"
#include "tt/transposition_table.h"

namespace velsun {

Options options;
OptionMap optionMap;

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

std::int32_t leadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

namespace {

UciOption makeOption(const std::string& type, std::int32_t min, std::int32_t max)
{
    UciOption option;
    option.idx = optionMap.size();
    option.type = type;
    option.min = min;
    option.max = max;
    return option;
}

UciOption check(std::int32_t& variable, bool defaultValue)
{
    UciOption option = makeOption("check", 0, 1);
    option.number = &variable;
    variable = defaultValue ? 1 : 0;
    return option;
}

UciOption spin(std::int32_t& variable, std::int32_t defaultValue, std::int32_t min, std::int32_t max,
               std::function<void(std::int32_t)> hook = {})
{
    UciOption option = makeOption("spin", min, max);
    option.number = &variable;
    option.onNumber = std::move(hook);
    variable = defaultValue;
    return option;
}

UciOption string(std::string& variable, const std::string& defaultValue,
                 std::function<void(const std::string&)> hook = {})
{
    UciOption option = makeOption("string", 0, 0);
    option.text = &variable;
    option.onText = std::move(hook);
    variable = defaultValue;
    return option;
}

UciOption button(std::function<void()> hook = {})
{
    UciOption option = makeOption("button", 0, 0);
    option.onButton = std::move(hook);
    return option;
}

void syzygyProbeLimitHook(std::int32_t n)
{
    options.syzygyProbeLimit = std::clamp(n, 0, 6);
    std::printf("info string Probing tablebases up to %d-man.\n", std::min<int>(options.syzygyProbeLimit, tbLargest));
    platform::flushOutput();
}

void syzygyPathHook(const std::string& path)
{
    options.syzygyPath = path;
    tbInit(path);
    syzygyProbeLimitHook(options.syzygyProbeLimit);
}

void bookFileHook(const std::string& name)
{
    options.bookFile = name;
    std::printf("info string Book file is %s\n", name.c_str());
    platform::flushOutput();
    openBook();
}

void logFileHook(const std::string& text)
{
    options.logFileName = text == "<empty>" ? std::string() : text;
    closeLog();
    if (!options.logFileName.empty()) {
        std::printf("info string Log file is %s\n", options.logFileName.c_str());
        platform::flushOutput();
        openLog(options.logFileName);
    }
}

} // namespace

void registerOptions()
{
    optionMap.clear();
    // Each option is made before the map grows, so its index is its position.
    auto add = [](const char* name, UciOption option) { optionMap[name] = std::move(option); };
    add("Threads", spin(requestedThreads, 1, 1, 64));
    add("Ponder", check(options.ponder, true));
    add("Hash", spin(options.hashMegabytes, 128, 1, 65536, hashOptionHook));
    add("Clear Hash", button(clearHashHook));
    add("Table Memory", spin(options.tableMemory, 128, 1, 1024));
    add("MultiPV", spin(options.multiPv, 1, 1, 218));
    add("OwnBook", check(options.ownBook, true));
    add("Book File", string(options.bookFile, "velsun.bin", bookFileHook));
    add("Best Book Line", check(options.bestBookLine, false));
    add("Log File", string(options.logFileName, "", logFileHook));
    add("Hash File Name", string(options.hashFileName, ""));
    add("Save Hash to File", button(saveHashFile));
    add("Load Hash from File", button(loadHashFile));
    add("UCI_Chess960", check(options.chess960, false));
    add("UCI_AnalyseMode", check(options.analyseMode, false));
    add("Use LMR", check(options.useLmr, true));
    add("Null Move Pruning", check(options.nullMovePruning, true));
    add("Minimal Reporting", check(options.minimalReporting, false));
    add("Suppress", spin(options.suppress, 0, 0, 200));
    add("Overhead ms", spin(options.overheadMs, 30, 0, 10000));
    add("Time Usage", spin(options.timeUsage, 0, -9, 9));
    add("Use Syzygy", check(options.useSyzygy, true));
    add("SyzygyPath", string(options.syzygyPath, "", syzygyPathHook));
    add("Syzygy Probe Depth", spin(options.syzygyProbeDepth, 2, 0, 99));
    add("Syzygy Probe Limit", spin(options.syzygyProbeLimit, 6, 0, 6, syzygyProbeLimitHook));
    add("Syzygy 50 Move Rule", check(options.syzygy50MoveRule, true));
    add("King Safety", spin(options.kingSafety, 65, 0, 200));
    add("Selectivity", spin(options.selectivity, 131, 10, 200));
    add("Reduction", spin(options.reduction, 0, -1000, 150));
    add("Dynamism", spin(options.dynamism, 110, 0, 200));
    add("Contempt", spin(options.contempt, 10, -500, 500));
    add("White Contempt", check(options.whiteContempt, false));
    add("Magnify", spin(options.magnify, 88, 0, 200));
}

std::string optionValueText(const UciOption& option)
{
    if (option.type == "check")
        return *option.number ? "true" : "false";
    if (option.type == "spin")
        return std::to_string(*option.number);
    if (option.type == "string")
        return option.text->empty() ? "<empty>" : *option.text;
    return "<none>";
}

std::string optionLine(const UciOption& option)
{
    std::string line = "type " + option.type;
    if (option.type != "button")
        line += " default " + optionValueText(option);
    if (option.type == "spin")
        line += " min " + std::to_string(option.min) + " max " + std::to_string(option.max);
    return line;
}

std::string optionList()
{
    std::vector<const OptionMap::value_type*> ordered;
    for (const auto& entry : optionMap)
        ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->second.idx < b->second.idx; });
    std::string text;
    for (const auto* entry : ordered)
        text += "option name " + entry->first + " " + optionLine(entry->second) + "\n";
    return text;
}

void setNumeric(UciOption& option, std::int32_t n)
{
    if (option.type == "check") {
        if (option.onNumber)
            option.onNumber(n);
        else
            *option.number = n != 0;
    } else if (option.type == "spin") {
        if (option.onNumber)
            option.onNumber(n);
        else
            *option.number = std::clamp(n, option.min, option.max);
    }
}

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

} // namespace

void setFromText(UciOption& option, const std::string& text)
{
    if (option.type == "button") {
        if (option.onButton)
            option.onButton();
    } else if (option.type == "check") {
        std::int32_t n = equalsIgnoringCase(text, "true")    ? 1
                         : equalsIgnoringCase(text, "false") ? 0
                                                              : leadingInteger(text) != 0;
        setNumeric(option, n);
    } else if (option.type == "spin") {
        setNumeric(option, leadingInteger(text));
    } else if (option.type == "string") {
        // "<empty>" is how interfaces send an empty string.
        const std::string value = text == "<empty>" ? std::string() : text;
        if (option.onText)
            option.onText(value);
        else
            *option.text = value;
    }
}

SetOptionResult applySetOption(const std::vector<std::string>& words, const std::string& line)
{
    SetOptionResult result;
    enum { None, Name, Value } mode = None;
    bool valueWordRead = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (mode == Value) {
            valueWordRead = true;
            break;
        }
        if (words[i] == "name") {
            mode = Name;
        } else if (words[i] == "value") {
            mode = Value;
        } else if (mode == Name) {
            if (!result.name.empty())
                result.name += ' ';
            result.name += words[i];
        }
    }
    std::string value;
    if (valueWordRead) {
        std::size_t at = line.find("value ");
        if (at == std::string::npos)
            at = line.find("value\t");
        if (at != std::string::npos)
            value = line.substr(at + 6);
    }
    auto found = optionMap.find(result.name);
    if (found == optionMap.end())
        return result;
    result.found = true;
    if (optionValueText(found->second) == value)
        return result;
    setFromText(found->second, value);
    result.changed = true;
    return result;
}

void setOptionCommand(const std::vector<std::string>& words, const std::string& line)
{
    SetOptionResult result = applySetOption(words, line);
    if (!result.found) {
        std::printf("info string %s not recognized\n", result.name.c_str());
        platform::flushOutput();
    }
    if (!result.changed)
        return;
    initEvaluation();
    initSearchTables();
    if (!searchRunning && requestedThreads != activeThreads) {
        resizeThreadPool();
        std::printf("info string Threads now set to %d\n", activeThreads);
        platform::flushOutput();
    }
    if (options.tableMemory > options.hashMegabytes)
        options.tableMemory = options.hashMegabytes;
    if (!searchRunning && options.tableMemory != appliedTableMemory) {
        appliedTableMemory = options.tableMemory;
        resizeThreadPool();
    }
}

} // namespace velsun
