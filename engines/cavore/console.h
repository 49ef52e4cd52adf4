#pragma once
// Console test and analysis commands.

#include <string>

#include "commands.h"

namespace cavore {

void cmdBoard(CommandTable& t, const std::string& text);
void cmdEval(CommandTable& t, const std::string& text);
void cmdSuite(CommandTable& t, const std::string& text);
void cmdTest1(CommandTable& t, const std::string& text);
void cmdPerft(CommandTable& t, const std::string& text);
void cmdPerftm(CommandTable& t, const std::string& text);
void cmdPrintEpd(CommandTable& t, const std::string& text);
void cmdPieces(CommandTable& t, const std::string& text);
void cmdMoves(CommandTable& t, const std::string& text);
void cmdMakeBook(CommandTable& t, const std::string& text);
void cmdMergeBooks(CommandTable& t, const std::string& text);
void cmdBookMoves(CommandTable& t, const std::string& text);
void cmd1000Test(CommandTable& t, const std::string& text);
void cmdEditBook(CommandTable& t, const std::string& text);
void cmdMirrorText(CommandTable& t, const std::string& text);
void cmdMirror(CommandTable& t, const std::string& text);
void cmdMirrorSideText(CommandTable& t, const std::string& text);
void cmdMirrorSide(CommandTable& t, const std::string& text);

// The ten built-in test positions of "test1" (FEN with four fields).
extern const char* const test1Positions[10];

// The "test1" report of one run at `depth` into `reportName` (appended).
void runTest1(const std::string& label, int depth, const std::string& reportName);

} // namespace cavore
