#pragma once
// Every line the engine prints leaves through these; the log records the
// conversation ("< " received, "> " sent).

#include "tarno_support/string.h"

namespace tarno {

// Logs the line as sent, then writes it to standard output.
void SendOutput(const tarno_support::String& line);
// Writes the line and a line feed to standard output and flushes; not logged.
void WriteStdout(const tarno_support::String& line);
void LogLine(const tarno_support::String& line, bool incoming);
// Opens the log (an empty name is "Tarno.log") unless one is open; false
// with the error text when the file cannot be opened.
bool OpenLog(const tarno_support::String& name, tarno_support::String* error = nullptr);
void CloseLog();
bool IsLogOpen();

} // namespace tarno
