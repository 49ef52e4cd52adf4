#include "frontend/output.h"

#include <cstdio>
#include <mutex>

#include "platform/console.h"
#include "tarno_support/std_file.h"

namespace tarno {

namespace {

using tarno_support::StdFile;
using tarno_support::String;

struct Log {
    std::mutex lock; // search threads and the input thread log at once
    StdFile file;
    bool open = false;
};

Log& TheLog()
{
    static Log* log = new Log; // never destroyed: search threads may log until the process ends
    return *log;
}

void WriteRecord(Log& log, const String& text)
{
    log.file.WriteLine(text);
    std::fflush(log.file.Stream());
}

} // namespace

void WriteStdout(const String& line)
{
    std::printf("%s\n", line.Text());
    platform::flushOutput();
}

void LogLine(const String& line, bool incoming)
{
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (!log.open)
        return;
    String record(incoming ? "< " : "> ");
    record += line;
    WriteRecord(log, record);
}

void SendOutput(const String& line)
{
    LogLine(line, false);
    WriteStdout(line);
}

bool OpenLog(const String& name, String* error)
{
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.open)
        return true;
    String file = name.Length() == 0 ? String("Tarno.log") : name;
    try {
        log.file.Open(file, StdFile::kText, StdFile::kReadAppend);
    } catch (const String& message) {
        if (error != nullptr)
            *error = message;
        return false;
    }
    log.open = true;
    WriteRecord(log, String("> "));
    WriteRecord(log, String("> -----------------------------------------------------------"));
    return true;
}

void CloseLog()
{
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (!log.open)
        return;
    log.open = false;
    try {
        log.file.Close();
    } catch (const String&) {
    }
}

bool IsLogOpen()
{
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    return log.open;
}

} // namespace tarno
