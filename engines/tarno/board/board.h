#pragma once
// The search board: a 16-column mailbox with piece codes, piece lists, an
// incrementally kept attack table and one state record per ply.

#include <cstdint>
#include <memory>

#include "eval/eval_state.h"
#include "tarno_support/string.h"

namespace tarno {

class StdGame;

using PieceWord = std::uint32_t;  // content of a square, see kPiece* masks
using AttackWord = std::uint32_t; // attacker summaries and ray bits of a square
using BoardMove = std::uint32_t;  // the search's move word; 0 is no move

inline constexpr int kSquareCount = 224;
inline constexpr int kPlyCount = 255;
// The generators' list room: a constructed position's pseudo-legal moves plus
// the staged lists' hash move, stage codes, killers and end code.
inline constexpr int kMoveListSize = 256;
inline constexpr int kGameHistorySize = 1000; // before each of 999 game plies, and after the last

// Piece codes: odd White, even Black.
enum PieceCode : int {
    kEmpty = 0,
    kWhitePawn = 1, kBlackPawn = 2,
    kWhiteKnight = 3, kBlackKnight = 4,
    kWhiteBishop = 5, kBlackBishop = 6,
    kWhiteRook = 7, kBlackRook = 8,
    kWhiteQueen = 9, kBlackQueen = 10,
    kWhiteKing = 11, kBlackKing = 12,
    kOffBoard = 15,
};

constexpr bool IsWhiteCode(int code) { return (code & 1) != 0; }

// PieceWord bits.
inline constexpr PieceWord kBlocksWhite = 0x10;
inline constexpr PieceWord kBlocksBlack = 0x20;
inline constexpr PieceWord kWhitePieceBit = 0x40;
inline constexpr PieceWord kBlackPieceBit = 0x80;
inline constexpr PieceWord kPawnKindBits = 0x4100;
inline constexpr PieceWord kOffBoardWord = 48;
inline constexpr int kIndexShift = 20;
inline constexpr PieceWord kLow20Bits = 0xfffff;

// Squares: 48 + 16 * rank + file.
constexpr int MakeSquare(int file, int rank) { return 48 + 16 * rank + file; }
constexpr bool IsOnBoard(int s) { return ((s - 48) & 0x88) == 0; }
constexpr int RankOf(int s) { return s / 16 - 3; }
constexpr int FileOf(int s) { return s & 7; }

inline constexpr int kSquareA1 = 48, kSquareC1 = 50, kSquareD1 = 51, kSquareE1 = 52;
inline constexpr int kSquareF1 = 53, kSquareG1 = 54, kSquareH1 = 55;
inline constexpr int kSquareA8 = 160, kSquareC8 = 162, kSquareD8 = 163, kSquareE8 = 164;
inline constexpr int kSquareF8 = 165, kSquareG8 = 166, kSquareH8 = 167;

// Ray directions 0..7; 0-3 diagonal, 4-7 orthogonal.
inline constexpr int kDirectionStep[8] = {17, 15, -15, -17, 16, -16, 1, -1};
inline constexpr int kRayShift = 16;

// BoardMove fields.
constexpr int MoveFrom(BoardMove m) { return static_cast<int>(m & 0xff); }
constexpr int MoveTo(BoardMove m) { return static_cast<int>((m >> 8) & 0xff); }
constexpr int MovePiece(BoardMove m) { return static_cast<int>((m >> 16) & 0xf); }
constexpr int MoveSpecial(BoardMove m) { return static_cast<int>((m >> 20) & 0x3); }
constexpr int MoveKind(BoardMove m) { return static_cast<int>((m >> 16) & 0x3f); }
constexpr int MoveCaptured(BoardMove m) { return static_cast<int>((m >> 22) & 0xf); }
constexpr bool MoveIsNoisy(BoardMove m) { return ((m >> 26) & 1) != 0; }
constexpr int MovePromotion(BoardMove m) { return static_cast<int>(m >> 27); }
inline constexpr BoardMove kNoisyBit = 1u << 26;

constexpr BoardMove MakeBoardMove(int from, int to, int kind, int captured = 0, int promotion = 0,
                                  bool noisy = false)
{
    return static_cast<BoardMove>(from) | static_cast<BoardMove>(to) << 8 |
           static_cast<BoardMove>(kind) << 16 | static_cast<BoardMove>(captured) << 22 |
           (noisy ? kNoisyBit : 0u) | static_cast<BoardMove>(promotion) << 27;
}

// Move kinds beyond the plain 1..12.
inline constexpr int kWhitePromotion = 17, kBlackPromotion = 18;
inline constexpr int kWhiteShortCastling = 27, kBlackShortCastling = 28;
inline constexpr int kWhiteEnPassant = 33, kBlackEnPassant = 34;
inline constexpr int kWhiteLongCastling = 43, kBlackLongCastling = 44;
inline constexpr int kWhiteDoubleStep = 49, kBlackDoubleStep = 50;

constexpr bool IsCastlingMove(BoardMove m)
{
    return MoveSpecial(m) != 0 && (MovePiece(m) == kWhiteKing || MovePiece(m) == kBlackKing);
}

// Castling field bits.
inline constexpr int kWhiteShort = 1, kWhiteLong = 2, kBlackShort = 4, kBlackLong = 8;
inline constexpr int kWhiteCastled = 0x10, kBlackCastled = 0x20;

// Material signature: the cannot-mate flags of both colours.
inline constexpr std::uint32_t kWhiteCannotMate = 0x1000;
inline constexpr std::uint32_t kBlackCannotMate = 0x10000000;
inline constexpr std::uint32_t kDeadDraw = kWhiteCannotMate | kBlackCannotMate;

// The reversible state of one ply, and the moves generated in it.
struct PlyState {
    std::int32_t halfmoveClock;
    std::int32_t checkWeights; // the mover's attacker byte on the king of the side to move
    std::int32_t epSquare;     // square passed over by a double step, 0 none
    std::int32_t castling;
    std::int32_t captured;     // low 20 bits of the captured piece's word
    std::int32_t legalCount;
    std::uint32_t hashHigh;
    std::uint32_t fullKeyHigh;
    std::uint32_t hashLow;
    std::uint32_t fullKeyLow;
    std::uint32_t pawnHashHigh;
    std::uint32_t pawnHashLow;
    std::int32_t plyLimit;     // inherited by the child
    std::uint32_t materialSignature;
    std::int32_t openingSquareSum;
    std::int32_t endgameSquareSum;
    bool noReduction;          // cleared for every child
    std::int32_t kingAttackUnits[2]; // the evaluation's king-attack counters (Black's, White's)
    std::int32_t attackHints[2];     // White's and Black's attack hint
    // Search fields of the node at this ply.
    BoardMove hashMove;
    BoardMove excludedMove;
    std::uint32_t hashEntry;
    std::int32_t value;
    std::int32_t bestScore;
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t entryAlpha;
    std::int32_t depth;     // quarter plies
    std::int32_t nodeKind;  // 1 PV, 4 CUT, 0 ALL, 2 VERIFY
    bool mateThreat;
    BoardMove bestMove;
    std::int32_t staticEval;
    std::int32_t childDepth;
    std::int32_t extensionFlags; // 1 check, 4 single reply, 8 singular, 16 passed pawn, 32 recapture
    std::int32_t movesSearched;
    bool nullMoveAllowed;
    bool iidAllowed;
    bool latePruningAllowed;
    BoardMove killers[2];
    std::int32_t singularBound;
    std::int32_t searchMode;     // 0 done, 1 reduced zero window, 2 zero window, 3 full window
    std::int32_t reduction;
    std::int32_t extension;
    bool hashMoveSingular;
    std::int32_t moveIndex;
    std::int32_t sharedIndex;
    bool splitOpen;
    BoardMove movePlayed;
    // List slots (code * 16 + slot) that pieces taken off by the move held, so
    // that taking the move back restores the lists exactly.
    std::int32_t capturedSlot;
    std::int32_t pawnSlot;
    BoardMove moves[kMoveListSize];
    std::int32_t moveScores[kMoveListSize];
};

// Castling geometry of the last position set, shared by all boards.
struct CastlingSetup {
    std::int32_t whiteKingHome = 0;
    std::int32_t whiteShortRookHome = 0;
    std::int32_t whiteLongRookHome = 0;
    std::int32_t blackKingHome = 0;
    std::int32_t blackShortRookHome = 0;
    std::int32_t blackLongRookHome = 0;
    std::uint32_t castlingMask[kSquareCount];

    // Rebuilds castlingMask from the homes (homes not given are square 0).
    void RebuildMask();
};

// Placement keys of the positions before each game move (and after the last),
// shared by all boards.
struct GameKeyHistory {
    std::uint32_t high[kGameHistorySize];
    std::uint32_t low[kGameHistorySize];
    std::int32_t gamePlyCount = 0;
};

extern CastlingSetup castlingSetup;
extern GameKeyHistory gameKeyHistory;
extern std::int32_t chessVariant;       // 1 standard, 2 Chess960 "O-O", 3 Chess960 king takes rook
extern std::int32_t startPly;           // ply of the last position text
extern std::int32_t startHalfmoveClock; // halfmove clock of the last position text

// Resets the process-wide position values to the standard defaults.
void ResetSharedPositionState();

// Attackers of one square for the static exchange, per colour (0 White, 1 Black).
struct ExchangeAttacker {
    std::int32_t value;
    std::int32_t square;
    std::int32_t xrayStep; // step along which a piece behind joins; 0 none
};

struct ExchangeScratch {
    static constexpr int kMaxAttackers = 20;
    ExchangeAttacker list[2][kMaxAttackers];
    std::int32_t count[2];
    std::int32_t target; // the square the exchange is about
};

class Board {
public:
    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void ClearPieces();
    void ClearSquares();

    PlyState& Current() { return plies[ply]; }
    const PlyState& Current() const { return plies[ply]; }
    int WhiteKingSquare() const { return pieceSquares[kWhiteKing * 16]; }
    int BlackKingSquare() const { return pieceSquares[kBlackKing * 16]; }

    // Fills fullKeyHigh/fullKeyLow of the current ply and returns them.
    void CompleteKey();

    tarno_support::String text;
    std::uint8_t placementFlag = 0;
    std::int32_t pieceTotal = 0;
    std::int32_t pieceCount[13];
    std::int32_t pieceSquares[13 * 16];
    AttackWord attacks[kSquareCount];
    PieceWord squares[kSquareCount];
    std::int32_t codes[kSquareCount];
    PlyState plies[kPlyCount];
    std::int32_t ply = 0;
    std::int32_t material = 0;
    std::uint8_t whiteToMove = 1;
    std::int32_t moveCount = 0;
    ExchangeScratch exchange;

    // Sets the board from a position text; false (board unchanged) when the
    // text is no valid position in the current chessVariant.
    bool SetPosition(const char* text);
    tarno_support::String GetFen() const;

    // Evaluation state of the current call, the pawn hash (65,536 entries)
    // and the evaluation cache (zero-filled once, never cleared).
    EvalState eval;
    std::unique_ptr<PawnEntry[]> pawnHash;
    std::unique_ptr<EvalCacheEntry[]> evalCache;

    // The owner's game record, told about every position text before it is
    // parsed (a new start or a rewind); none until the owner binds it.
    StdGame* gameRecord = nullptr;
};

// Cannot-mate test of one colour's signature part (bits 0-11, or 16-27 shifted down).
bool CannotMate(std::uint32_t part);

// A dead position by material, the only one the game may be claimed drawn in:
// no pawn, rook or queen, and either at most one minor piece in all or only
// bishops, all on squares of one colour. The search's cannot-mate flags are
// wider (a lone knight against a lone bishop scores as a draw there).
bool NoMateCanArise(const Board& b);

} // namespace tarno
