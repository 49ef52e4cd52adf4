#pragma once
// Engine clock, log file, move text and the processor test.

#include <string>

#include "board/move.h"

namespace velsun {

// Seconds since the clock origin (taken during static initialisation).
double engineClock();

// Engine clock at the start of main; log time stamps count from it.
extern double mainStartTime;

// Opens `name` for appending as the log (closing any open log first); an
// empty name or a file that cannot be opened leaves logging off.
void openLog(const std::string& name);
void closeLog();
bool logOpen();

// Writes "%10.3f %s" (seconds since start, message) to the log when one is
// open. The message is cut to 255 characters; a cut message keeps its line end.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// UCI text of a move into a 6-byte buffer; "0000" for move 0. Castling is
// stored king-takes-rook and shown so, but as the king's standard destination
// for a king on the e-file while UCI_Chess960 is off.
void moveToText(Move move, char* buffer);
std::string moveToText(Move move);

// The processor has the population-count instruction.
bool detectPopcnt();

inline double maxOf(double a, double b) { return a > b ? a : b; }
inline int minOf(int a, int b) { return a < b ? a : b; }

} // namespace velsun
