#include "app/display.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "moves/movegen.h"
#include "search/tables.h"
#include "uci/options.h"

namespace bellowin {

const char* const kEngineName = "Bellowin 0.5";
const char* const kEngineAuthor = "Ansel Varga";

void displayBoard(const Board& b, LogSink& sink) {
    char fen[128];
    if (writeFen(b, fen, sizeof fen) != 0) fen[0] = 0;
    sink.print("%s\n\n", fen);
    sink.print("   +-----------------+ %c%s\n", b.side == kWhite ? 'W' : 'B', "");
    static const char kLetters[] = " KPNBRQ";
    for (int rank = 7; rank >= 0; --rank) {
        sink.print(" %c | ", '1' + rank);
        for (int file = 0; file < 8; ++file) {
            const int code = b.squares[makeSquare(file, rank)];
            char c;
            if (code == kEmpty) c = ((file + rank) & 1) ? ' ' : '.';
            else {
                c = kLetters[typeOf(code)];
                if (colourOf(code) == kBlack) c = static_cast<char>(c - 'A' + 'a');
            }
            sink.print("%c ", c);
        }
        sink.print("| %c\n", ' ');
    }
    sink.print("   +-----------------+%s\n", "");
    sink.print("     a b c d e f g h  %s\n", "");
    sink.print("\n");
}

Move legalMove(Board& b, Move m) {
    if (m == 0) return 0;
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    return std::find(list, end, m) != end ? m : 0;
}

void endProgram() {
    std::fflush(nullptr);
    _exit(0);
}

void initEngine() {
    const EngineSettings defaults;
    buildEvaluationTables(defaults);
    buildEndgameTable();
    buildKingAttackTables();
    resizeTable(std::size_t{32} << 20);
}

}  // namespace bellowin
