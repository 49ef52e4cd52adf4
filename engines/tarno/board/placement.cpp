#include "board/placement.h"

#include "board/make_move.h"
#include "board/position_keys.h"
#include "eval/piece_tables.h"

namespace tarno {

namespace {

void ClearRootPly(PlyState& st)
{
    st.halfmoveClock = 0;
    st.checkWeights = 0;
    st.epSquare = 0;
    st.castling = 0;
    st.captured = 0;
    st.legalCount = 0;
    st.hashHigh = st.fullKeyHigh = st.hashLow = st.fullKeyLow = 0;
    st.pawnHashHigh = st.pawnHashLow = 0;
    st.plyLimit = 0;
    st.materialSignature = 0;
    st.openingSquareSum = 0;
    st.endgameSquareSum = 0;
    st.noReduction = false;
    st.movePlayed = 0;
    st.capturedSlot = 0;
    st.pawnSlot = 0;
}

int Home(int rankBase, int file) { return file < 0 ? 0 : rankBase + file; }

} // namespace

void PlacePosition(Board& b, const GenPosition& position)
{
    b.placementFlag = 0;
    b.ply = 0;
    gameKeyHistory.gamePlyCount = 0;
    b.material = 0;
    PlyState& st = b.plies[0];
    ClearRootPly(st);
    b.ClearPieces();
    b.ClearSquares();

    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            int code = position.squares[rank * 8 + file];
            if (code < kWhitePawn || code > kBlackKing)
                continue;
            int s = MakeSquare(file, rank);
            int n = b.pieceCount[code];
            int index = code * 16 + n;
            st.hashLow ^= SquareKeyLow[s * 13 + code];
            st.hashHigh ^= SquareKeyHigh[s * 13 + code];
            if (code == kWhitePawn || code == kBlackPawn) {
                st.pawnHashLow ^= SquareKeyLow[s * 13 + code];
                st.pawnHashHigh ^= SquareKeyHigh[s * 13 + code];
            }
            b.pieceSquares[index] = s;
            b.pieceCount[code] = n + 1;
            b.pieceTotal += 1;
            st.materialSignature += MaterialSignatureBit[code][n + 1];
            b.material += PieceMaterial[code];
            b.squares[s] = PieceFlags[code] | static_cast<PieceWord>(index) << kIndexShift;
            AddPiece(b, s, code);
        }
    }
    if (CannotMate(st.materialSignature & 0xfff))
        st.materialSignature |= kWhiteCannotMate;
    if (CannotMate((st.materialSignature >> 16) & 0xfff))
        st.materialSignature |= kBlackCannotMate;

    b.whiteToMove = position.whiteToMove ? 1 : 0;
    st.castling = position.castling & 0xf;
    if (position.epPawn >= 0) {
        int s = MakeSquare(position.epPawn % 8, position.epPawn / 8);
        if (s >= 96 && s <= 103)
            st.epSquare = s - 16;
        else if (s >= 112 && s <= 119)
            st.epSquare = s + 16;
    }
    // The check state of the side to move, as a move would leave it.
    SetCheckWeights(b);
    startPly = position.ply;
    startHalfmoveClock = position.halfmoveClock;

    castlingSetup.whiteKingHome = Home(kSquareA1, position.whiteKingFile);
    castlingSetup.whiteShortRookHome = Home(kSquareA1, position.whiteShortRookFile);
    castlingSetup.whiteLongRookHome = Home(kSquareA1, position.whiteLongRookFile);
    castlingSetup.blackKingHome = Home(kSquareA8, position.blackKingFile);
    castlingSetup.blackShortRookHome = Home(kSquareA8, position.blackShortRookFile);
    castlingSetup.blackLongRookHome = Home(kSquareA8, position.blackLongRookFile);
    castlingSetup.RebuildMask();
}

} // namespace tarno
