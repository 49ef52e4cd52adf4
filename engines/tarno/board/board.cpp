#include "board/board.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "board/position_keys.h"
#include "eval/piece_tables.h"

namespace tarno {

CastlingSetup castlingSetup;
GameKeyHistory gameKeyHistory;
std::int32_t chessVariant = 1;
std::int32_t startPly = 0;
std::int32_t startHalfmoveClock = 0;

void CastlingSetup::RebuildMask()
{
    std::fill(std::begin(castlingMask), std::end(castlingMask), 0xffffffffu);
    // A later entry wins where squares coincide (homes not given are all 0).
    castlingMask[whiteLongRookHome] = ~0x2u;
    castlingMask[whiteShortRookHome] = ~0x1u;
    castlingMask[blackLongRookHome] = ~0x8u;
    castlingMask[blackShortRookHome] = ~0x4u;
    castlingMask[whiteKingHome] = ~0x3u;
    castlingMask[blackKingHome] = ~0xcu;
}

void ResetSharedPositionState()
{
    castlingSetup.whiteKingHome = kSquareE1;
    castlingSetup.whiteShortRookHome = kSquareH1;
    castlingSetup.whiteLongRookHome = kSquareA1;
    castlingSetup.blackKingHome = kSquareE8;
    castlingSetup.blackShortRookHome = kSquareH8;
    castlingSetup.blackLongRookHome = kSquareA8;
    castlingSetup.RebuildMask();
    gameKeyHistory.gamePlyCount = 0;
    chessVariant = 1;
    startPly = 0;
    startHalfmoveClock = 0;
}

Board::Board() : pawnHash(new PawnEntry[kPawnHashSize]()), evalCache(new EvalCacheEntry[kEvalCacheSize]())
{
    std::memset(static_cast<void*>(plies), 0, sizeof plies);
    std::memset(static_cast<void*>(&eval), 0, sizeof eval);
    ClearPieces();
    ClearSquares();
}

void Board::ClearPieces()
{
    pieceTotal = 0;
    std::fill(std::begin(pieceCount), std::end(pieceCount), 0);
    std::fill(std::begin(pieceSquares), std::end(pieceSquares), 0);
}

void Board::ClearSquares()
{
    for (int s = 0; s < kSquareCount; ++s) {
        attacks[s] = 0;
        squares[s] = IsOnBoard(s) ? 0 : kOffBoardWord;
        codes[s] = IsOnBoard(s) ? kEmpty : kOffBoard;
    }
}

void Board::CompleteKey()
{
    PlyState& st = Current();
    std::uint32_t h = CastlingKey[st.castling & 63] ^ EnPassantKey[st.epSquare] ^ SideKey[whiteToMove ? 1 : 0];
    st.fullKeyHigh = st.hashHigh ^ h;
    st.fullKeyLow = st.hashLow ^ h;
}

bool CannotMate(std::uint32_t part)
{
    return (part & 0xf78) == 0 && InsufficientMinors[part & 7] == 1;
}

bool NoMateCanArise(const Board& b)
{
    for (int code : {kWhitePawn, kBlackPawn, kWhiteRook, kBlackRook, kWhiteQueen, kBlackQueen})
        if (b.pieceCount[code] != 0)
            return false;
    int knights = b.pieceCount[kWhiteKnight] + b.pieceCount[kBlackKnight];
    int bishops = b.pieceCount[kWhiteBishop] + b.pieceCount[kBlackBishop];
    if (knights + bishops <= 1)
        return true;
    if (knights != 0)
        return false;
    int colours = 0; // bit 0 dark squares, bit 1 light squares
    for (int code : {kWhiteBishop, kBlackBishop})
        for (int i = 0; i < b.pieceCount[code]; ++i) {
            int s = b.pieceSquares[code * 16 + i];
            colours |= 1 << ((FileOf(s) + RankOf(s)) & 1);
        }
    return colours != 3;
}

} // namespace tarno
