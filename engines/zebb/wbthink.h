#pragma once
// Position kernel: board, piece lists, move record, make/unmake, move
// generation, attack and exchange tests, position set-up and validation.

#include <cstdint>
#include <string>

namespace zebb {

constexpr int kWhite = 0;
constexpr int kBlack = 1;

// Piece codes: 1..6 white pawn..king, 7..12 black pawn..king.
enum : int { Empty = 0, WPawn, WKnight, WBishop, WRook, WQueen, WKing,
             BPawn, BKnight, BBishop, BRook, BQueen, BKing };
enum : int { Pawn = 1, Knight, Bishop, Rook, Queen, King };

enum MoveKind : int { KindNormal = 0, KindEnPassant = 1, KindQueenCastle = 2, KindKingCastle = 3 };

constexpr int kMaxPly = 40;
constexpr int kLevelSize = 256;
constexpr int kHistoryLength = 2048;

struct MoveRec {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t promotion;
    std::uint8_t piece;
    std::uint8_t captured;
    std::uint8_t flags;
    std::uint8_t ep;
    std::uint8_t pieceSlot;
    std::uint8_t capturedSlot;
    std::uint8_t revisit;
    std::uint8_t replyFrom;
    std::uint8_t replyTo;
    std::int32_t score;
};
static_assert(sizeof(MoveRec) == 16);

inline int KindOf(const MoveRec& m) { return m.flags & 3; }

// Board cells -21..130 so that every step from a square stays inside.
extern int BoardStore[152];
inline int* const Board = BoardStore + 21;
extern int OnBoardStore[152];
inline const int* const OnBoard = OnBoardStore + 21;
inline int RankOf(int sq) { return OnBoard[sq] ? sq % 10 : 0; }
inline int FileOf(int sq) { return OnBoard[sq] ? sq / 10 : 0; }

extern const int PieceType[13];
extern const int PieceValue[13];
inline bool IsWhitePiece(int code) { return code >= 1 && code <= 6; }
inline bool IsBlackPiece(int code) { return code >= 7 && code <= 12; }
inline int SideOf(int code) { return code >= 7 ? kBlack : kWhite; }
inline int MakeCode(int side, int type) { return type + 6 * side; }

extern int SideToMove;
extern int XSide;

extern int PawnList[2][9];
extern int KnightList[2][11];
extern int BishopList[2][11];
extern int RookList[2][11];
extern int QueenList[2][11];
extern int PieceCount[2][7];
extern int KingSquare[2];
// The list of a side's pieces of a type (pawn..queen); slot 0 is unused.
int* ListOf(int side, int type);

extern int PawnMaterial[2];
extern int PieceMaterial[2];

extern int QueenSideLost[2];
extern int KingSideLost[2];
extern bool Chess960;
extern bool Chess960FromPosition;
// White queen side, white king side, black queen side, black king side.
extern int CastleRookSquare[4];
extern int EpFile;

extern std::uint32_t HashKey;

extern int GamePly;
extern int TreePly;
extern int Ply;
extern std::uint32_t HashHistory[kHistoryLength];
extern int FiftyHistory[kHistoryLength];

extern MoveRec MoveStack[kMaxPly * kLevelSize];
extern int MoveStart[kMaxPly];
extern int MoveCount[kMaxPly];
extern MoveRec* CurrentMove[kMaxPly];

// Generation and check state.
extern int GenMargin;
extern int Checker[kMaxPly];
extern int CheckDirection[kMaxPly];
extern int KnightCheckSquare[kMaxPly];
extern int KingShadow[kMaxPly];
extern std::uint8_t CheckMask[120];
extern std::uint8_t InCheck[kMaxPly];
extern std::uint8_t BestMoveHint[kMaxPly][2];
extern std::uint8_t Killer1[kMaxPly][2];
extern std::uint8_t Killer2[kMaxPly][2];
extern std::uint8_t Killer3[kMaxPly][2];
extern std::int32_t History[13][120];
extern std::int32_t HistoryMax;
extern int HistoryShift;

// Search state read and written by the table (kept by the search).
extern std::int16_t StaticEval[kMaxPly];
extern bool IsPv[kMaxPly];
extern bool FullWidthQuiesce[kMaxPly];
extern int DrawStop[kMaxPly];
extern int ChildDepth[kMaxPly];
extern int DepthDone[kMaxPly];
extern bool NullForbidden;
extern int WeakLevel;

// Engine state shared with the command loops.
extern int EngineState;
extern int EngineSide;
extern int MaxDepth[2];
extern bool StandardStart;
// A board was refused (setboard, loadpos, edit): the initial position stands in
// for it, but nothing is played, hinted or searched until NewGame or a board
// that is taken.
extern bool BoardRefused;
extern std::string StartFen;
extern const char* const InitialFen;

// Empties the piece lists, counts and king squares.
void ClearPieceLists();
// Resets the whole kernel state (start-up; tests).
void ResetKernel();

void MakeMove(MoveRec& move);
void UnmakeMove(MoveRec& move);
void MakeNullMove();
void UnmakeNullMove();
void CountMaterial();
std::string BoardToEpd();
std::string IntToText(long long value);
int ParseIntInRange(const std::string& text, int low, int high, int defaultValue);

void GenerateMoves(bool capturesOnly);
void SetCheckMask();
bool Attacked(int square, int side);
bool SeeLoses(int from, int to);
void SortMoves(int* list, int n);
void SortPositive(int* list);
void PickBest(int* list, int i);
void MoveToFront(int* list, int i, int j);
std::string MoveToText(const MoveRec& move);
// Castling by the king on `from` (`to` as the move record holds it), written
// for the protocol in use.
std::string CastlingText(int from, int to);
// The UCI interface plays Chess960 (option UCI_Chess960).
extern bool UciChess960;
// Moves of the level of the current Ply.
inline MoveRec* LevelMoves() { return &MoveStack[MoveStart[TreePly + 1]]; }

int ParseFen(const std::string& text);
int BuildPieceLists();
int ValidatePosition();
void EditMode();
int EditSquare(const std::string& line);
void NewGame();
void SetBoardFromFen(const std::string& text);
void LoadPosition(const std::string& fileName, const std::string& lineText);
void StartGame();

// Legal move count below the current position (tools and tests).
std::uint64_t Perft(int depth);

} // namespace zebb
