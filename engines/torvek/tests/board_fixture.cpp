#include "tests/board_fixture.h"

#include <cstring>

#include "eval/evaluate.h"
#include "search/tablebase_access.h"

namespace torvek::test {

void InitOnce()
{
    static bool done = [] {
        InitTables();
        InitKeys();
        InitEvalTables();
        return true;
    }();
    (void)done;
}

int Sq(const char* text) { return (text[0] - 'a') + 8 * (8 - (text[1] - '0')); }

void Place(Position& p, const std::string& placement, char side, int castling, int enPassant)
{
    static const std::string letters = "PpNnKkRrQqBb";
    for (int& s : p.board) s = Empty;
    p.initialKing[0] = p.initialKing[1] = -1;
    for (int& r : p.castleRook) r = -1;
    int s = 0;
    for (char c : placement) {
        if (c >= '1' && c <= '8') s += c - '0';
        else if (auto i = letters.find(c); i != std::string::npos) {
            p.board[s] = int(i) + 1;
            if (c == 'K') p.initialKing[0] = s;
            if (c == 'k') p.initialKing[1] = s;
            ++s;
        }
    }
    for (int colour = 0; colour < 2; ++colour) {
        int king = p.initialKing[colour];
        int row = colour == 0 ? 7 : 0;
        if (king < 0 || RowOf(king) != row) continue;
        for (int f = 0; f < 8; ++f) {
            if (p.board[8 * row + f] != (colour == 0 ? WhiteRook : BlackRook)) continue;
            if (f > FileOf(king)) p.castleRook[2 * colour + 1] = 8 * row + f;
            else if (p.castleRook[2 * colour] < 0) p.castleRook[2 * colour] = 8 * row + f;
        }
    }
    p.side = side == 'w' ? WhiteSide : BlackSide;
    p.castling = castling;
    p.enPassant = enPassant;
    p.fifty = 0;
    p.undoCount = 0;
    p.gamePly = 0;
    p.castled[0] = p.castled[1] = 0;
    std::memset(static_cast<void*>(p.undo), 0, sizeof(p.undo));
    p.RebuildFromBoard();
    p.key = p.ComputeKey();
    p.pawnKey = p.ComputePawnKey();
    p.undo[0].key = p.key;
    SetupCastling(p.castleRook[0], p.initialKing[0], p.castleRook[1], p.castleRook[2], p.initialKing[1],
                  p.castleRook[3]);
}

std::vector<std::string> KnightShuffle(int plies)
{
    static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> moves;
    for (int i = 0; i < plies; ++i) moves.push_back(cycle[i % 4]);
    return moves;
}

namespace {

// The game `moves` from the start position, or from `fen` (normal chess);
// null when the FEN or a move is not taken.
std::unique_ptr<Position> PositionAfter(const std::vector<std::string>& moves, const std::string& fen = "")
{
    InitOnce();
    GameVariant = VariantNormal;
    SetupCastling(56, 60, 63, 0, 4, 7);
    auto p = std::make_unique<Position>();
    if (!fen.empty() && !p->SetFen(fen)) return nullptr;
    for (const std::string& m : moves) {
        const Move move = p->ParseMove(m);
        if (move == 0) return nullptr;
        p->MakeGameMove(move);
    }
    return p;
}

} // namespace

bool LegalAfter(const std::vector<std::string>& moves, const std::string& text, const std::string& fen)
{
    auto p = PositionAfter(moves, fen);
    return p && p->ParseMove(text) != 0;
}

std::string CoordinatesOfSan(const std::vector<std::string>& moves, const std::string& san)
{
    auto p = PositionAfter(moves);
    if (!p) return "";
    Move list[MoveListSize];
    p->GenerateMovesForPosition(list);
    const int count = p->moveCount;
    for (int i = 0; i < count; ++i)
        if (p->MoveToSan(list[i]) == san) return p->MoveToText(list[i]);
    return "";
}

void BoardTest::SetUp()
{
    InitOnce();
    GameVariant = VariantNormal;
    SetupCastling(56, 60, 63, 0, 4, 7);
    p.NewGameBoard();
    // Tablebases registered by an earlier test are not probed, nor counted.
    Tablebases.largestMen = 0;
    Tablebases.path.clear();
    Tablebases.probes = Tablebases.hits = 0;
}

void BoardTest::TearDown()
{
    GameVariant = VariantNormal;
    SetupCastling(56, 60, 63, 0, 4, 7);
}

} // namespace torvek::test
