#pragma once
// Output of both threads: each line is written whole under one lock.

namespace lorwend {

// printf-style; the text is written and flushed at once.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same without the flush.
void PrintUnflushed(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace lorwend
