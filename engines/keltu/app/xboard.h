#pragma once
// The XBoard front end: style file, "level" and the command loop.

#include <string_view>

#include "engine/engine.h"

namespace keltu {

extern int styleWeights[13];
extern int depthFromStyle;
extern int opponentFromStyle;
extern int engineSide;

// Applies a style text (read up to its first '*' or 2000 characters).
void applyStyleText(Engine& engine, std::string_view text, int weights[13]);
// Reads "estilo.ini", else "style.ini", from the working folder.
void readStyleFile(Engine& engine, int weights[13]);
// "level MPS BASE INC".
void applyLevel(Engine& engine, std::string_view line);

// Runs the XBoard loop after "xboard"; returns at "quit" or end of input.
void runXboard();

} // namespace keltu
