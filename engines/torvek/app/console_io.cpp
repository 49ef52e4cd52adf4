#include "app/console_io.h"

#include <cstdio>
#include <deque>
#include <iterator>

#include "app/log_file.h"
#include "platform/console.h"
#include "platform/input.h"

namespace torvek {

namespace {

LogFile* activeLog = nullptr;
LineHandler lineHandler;
platform::InputReader* inputReader = nullptr;
OutputSink outputSink;
std::deque<std::string> heldLines;
// The line ReadInputLine returned last was a held-back one.
bool lastLineHeld = false;
platform::InputReader& Reader()
{
    return inputReader ? *inputReader : platform::InputReader::standardInput();
}

} // namespace

void SetActiveLog(LogFile* log) { activeLog = log; }
LogFile* ActiveLog() { return activeLog; }
void SetLineHandler(LineHandler handler) { lineHandler = std::move(handler); }

void SetInputReader(platform::InputReader* reader)
{
    inputReader = reader;
}

void SetOutputSink(OutputSink sink) { outputSink = std::move(sink); }

unsigned InputAvailable()
{
    platform::InputReader& reader = Reader();
    return (!heldLines.empty() || reader.lineWaiting() || reader.endSeen()) ? 1 : 0;
}

std::optional<std::string> ReadInputLine()
{
    lastLineHeld = !heldLines.empty();
    if (lastLineHeld) {
        std::string line = std::move(heldLines.front());
        heldLines.pop_front();
        return line;
    }
    std::optional<std::string> line = Reader().readLine();
    if (line) *line += '\n';
    return line;
}

void PutBackInput(std::vector<std::string> lines)
{
    heldLines.insert(heldLines.begin(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void EchoToLog(const std::string& line)
{
    if (lastLineHeld) return;
    if (activeLog && activeLog->enabled()) activeLog->Write(line);
}

bool PollInput()
{
    if (InputAvailable() == 0) return false;
    std::optional<std::string> line = ReadInputLine();
    if (!line) {
        // End of input: handled as "quit".
        if (lineHandler) lineHandler("quit\n");
        return true;
    }
    EchoToLog(*line);
    if (lineHandler) lineHandler(*line);
    return true;
}

std::string FormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, length);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void WriteOutput(const std::string& text)
{
    if (outputSink) {
        outputSink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    platform::flushOutput();  // nobody reading any more ends the engine as "quit"
}

void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    WriteOutput(text);
    if (activeLog && activeLog->enabled()) activeLog->Write(text);
}

void LogOnly(const char* format, ...)
{
    if (!activeLog || !activeLog->enabled()) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    activeLog->Write("## " + text);
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == ' ' && text[i - 1] != ' ') ++count;
    if (!text.empty() && text.back() != ' ') ++count;
    std::vector<std::string> words;
    words.reserve(count);
    std::size_t at = 0;
    for (std::size_t w = 0; w < count; ++w) {
        while (at < text.size() && text[at] == ' ') ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace torvek

#include "app/protocol.h"

namespace torvek {

int CurrentProtocol = ProtocolConsole;

} // namespace torvek
