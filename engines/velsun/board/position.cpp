#include "board/position.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "frontend/threads.h"

namespace velsun {

CastlingGeometry castling;

namespace {

const char* const StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int typeOfLetter(char c)
{
    switch (c | 0x20) {
    case 'p': return Pawn;
    case 'n': return Knight;
    case 'b': return Bishop;
    case 'r': return Rook;
    case 'q': return Queen;
    case 'k': return King;
    default: return NoType;
    }
}

Bitboard squareRange(int a, int b)
{
    Bitboard range = 0;
    for (int s = std::min(a, b); s <= std::max(a, b); ++s)
        range |= Bitboard{1} << s;
    return range;
}

// The first rank of `colour` from a-side to h-side: square of file f.
int onFirstRank(int colour, int file) { return colour == White ? file : 56 + file; }

// Why a placement cannot occur, or nullptr.
const char* placementFault(const Position& pos)
{
    for (int c = 0; c < 2; ++c) {
        if (popCount(pos.bb[c][King]) != 1)
            return "a side without exactly one king";
        if (popCount(pos.bb[c][Pawn]) > 8)
            return "more than 8 pawns of a side";
        if (popCount(pos.bb[c][0]) > 16)
            return "more than 16 men of a side";
    }
    if ((pos.bb[0][Pawn] | pos.bb[1][Pawn]) & (Rank1 | Rank8))
        return "a pawn on the first or last rank";
    if (isKingAttacked(pos, 1 - pos.sideToMove()))
        return "the side not to move in check";
    return nullptr;
}

} // namespace

std::uint64_t computeKey(const Position& pos)
{
    std::uint64_t key = zobristKeys[pos.ply & 1];
    for (int u = 0; u < 2; ++u)
        for (int t = Pawn; t <= King; ++t)
            for (Bitboard b = pos.bb[u][t]; b; b &= b - 1)
                key ^= zobristKeys[zobristIndex(u, t, lowestSquare(b))];
    key ^= castleKeys[pos.castleLost & 15];
    if (pos.epMask)
        key ^= zobristKeys[EnPassantKeys + lowestSquare(pos.epMask)];
    return key;
}

std::uint64_t computePawnKingKey(const Position& pos)
{
    std::uint64_t key = 0;
    for (int u = 0; u < 2; ++u)
        for (int t : {Pawn, King})
            for (Bitboard b = pos.bb[u][t]; b; b &= b - 1)
                key ^= pawnKingKeys[zobristIndex(u, t, lowestSquare(b))];
    return key;
}

std::uint64_t computeMaterialKey(const Position& pos, bool withSquareColours)
{
    std::uint64_t key = 0;
    for (int u = 0; u < 2; ++u)
        for (int t = Pawn; t <= Queen; ++t)
            for (Bitboard b = pos.bb[u][t]; b; b &= b - 1)
                key += materialKeys[u * 16 + t * 2 + (withSquareColours ? darkSquare(lowestSquare(b)) : 0)];
    return key;
}

bool readFen(Position& result, const std::string& fenText, std::string* refusal)
{
    std::string text = fenText.empty() ? StartPosition : fenText.substr(0, 254);
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    CastlingGeometry geo;
    std::memset(&geo, 0, sizeof geo);
    pos.historyTable = threadBlocks[0].historyTable;
    pos.evalCacheTable = threadBlocks[0].evalCacheTable.get();
    pos.pawnHashTable = threadBlocks[0].pawnHashTable.get();
    pos.materialHashTable = threadBlocks[0].materialHashTable.get();
    pos.castleLost = 15;
    pos.staticEval = NoStaticEval;

    std::size_t i = 0;
    auto atSpace = [&] { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
    auto skipSpace = [&] {
        while (atSpace())
            ++i;
    };
    skipSpace();
    // Placement from a8; text past h1 is ignored. The field must describe
    // 8 ranks of 8 squares each.
    int ranks = 1, file = 0;
    bool misshapen = false;
    for (int n = 0; i < text.size() && !atSpace(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            n += c - '0';
            file += c - '0';
        } else if (c == '/') {
            n = (n + 7) & ~7;
            misshapen = misshapen || file != 8;
            ++ranks;
            file = 0;
        } else {
            ++file;
            int type = typeOfLetter(c);
            if (type != NoType && n < 64) {
                int colour = (c >= 'a') ? Black : White;
                int sq = n ^ 56;
                pos.bb[colour][type] |= Bitboard{1} << sq;
                pos.board[sq] = static_cast<std::uint8_t>(pieceCode(colour, type));
                if (type == King)
                    geo.kingSquare[colour] = sq;
            }
            ++n;
        }
    }
    misshapen = misshapen || ranks != 8 || file != 8;
    for (int u = 0; u < 2; ++u)
        for (int t = Pawn; t <= King; ++t)
            pos.bb[u][0] |= pos.bb[u][t];
    pos.occupied = pos.bb[0][0] | pos.bb[1][0];

    skipSpace();
    char side = i < text.size() ? text[i] : 0;
    pos.ply = side == 'b' ? 1 : 0;
    ++i;
    const char* fault = side != 'w' && side != 'b' ? "Error in ctm for fen"
                        : misshapen                 ? "a board other than 8 ranks of 8 squares"
                                                    : placementFault(pos);
    if (fault) {
        std::fprintf(stderr, "Position refused (%s): %s\n", fault, text.c_str());
        if (refusal)
            *refusal = fault;
        return false;
    }

    // Castling geometry: the outermost rooks of each first rank.
    geo.rookSquare[0] = 7;
    geo.rookSquare[1] = 0;
    geo.rookSquare[2] = 63;
    geo.rookSquare[3] = 56;
    geo.castleMaskBySquare[geo.kingSquare[White]] = 3;
    geo.castleMaskBySquare[geo.kingSquare[Black]] = 12;
    for (int c = 0; c < 2; ++c) {
        const int rook = pieceCode(c, Rook);
        for (int f = 7; f >= 0; --f) {
            int sq = onFirstRank(c, f);
            if (sq == geo.kingSquare[c])
                break;
            if (pos.board[sq] == rook) {
                geo.rookSquare[2 * c] = sq;
                break;
            }
        }
        for (int f = 0; onFirstRank(c, f) < geo.rookSquare[2 * c]; ++f) {
            int sq = onFirstRank(c, f);
            if (sq == geo.kingSquare[c])
                break;
            if (pos.board[sq] == rook) {
                geo.rookSquare[2 * c + 1] = sq;
                break;
            }
        }
    }
    skipSpace();
    bool granted[4] = {};
    for (; i < text.size() && !atSpace(); ++i) {
        char c = text[i];
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            granted[(c == 'k' || c == 'q') * 2 + (c == 'Q' || c == 'q')] = true;
        } else if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
            int colour = c >= 'a' ? Black : White;
            int sq = onFirstRank(colour, (c | 0x20) - 'a');
            int right = 2 * colour + (sq <= geo.kingSquare[colour] ? 1 : 0);
            geo.rookSquare[right] = sq;
            granted[right] = true;
        }
    }
    for (int right = 0; right < 4; ++right) {
        const int colour = right / 2;
        const int k = geo.kingSquare[colour];
        const int r = geo.rookSquare[right];
        // A right needs the king on its first rank and the rook in place.
        if (!granted[right] || rankOf(k) != (colour == White ? 0 : 7) || pos.board[r] != pieceCode(colour, Rook))
            continue;
        pos.castleLost &= static_cast<std::uint8_t>(~(1 << right));
        geo.castleMaskBySquare[r] |= static_cast<std::uint8_t>(1 << right);
        const bool hSide = right % 2 == 0;
        const int kingTo = onFirstRank(colour, hSide ? 6 : 2);
        const int rookTo = onFirstRank(colour, hSide ? 5 : 3);
        geo.castlePathEmpty[right] =
            squareRange(std::min({k, r, hSide ? rookTo : kingTo}), std::max({k, r, hSide ? kingTo : rookTo}));
        geo.castlePathSafe[right] = squareRange(k, kingTo);
        geo.chess960 = geo.chess960 || k != onFirstRank(colour, 4) || r != onFirstRank(colour, hSide ? 7 : 0);
    }
    for (int right = 0; right < 4; ++right)
        geo.castleKeep[right] = ~((Bitboard{1} << geo.kingSquare[right / 2]) | (Bitboard{1} << geo.rookSquare[right]));

    pos.pieceCount = popCount(pos.occupied);
    pos.inCheck = isInCheck(pos, pos.sideToMove());
    pos.key = computeKey(pos);
    pos.pawnKingKey = computePawnKingKey(pos);
    pos.materialKeySq = computeMaterialKey(pos, true);
    pos.materialKey = computeMaterialKey(pos, false);

    // En passant: only a square behind an enemy pawn that has just made a double push.
    skipSpace();
    if (i + 1 < text.size() && text[i] >= 'a' && text[i] <= 'h' && (text[i + 1] == '3' || text[i + 1] == '6')) {
        const int file = text[i] - 'a';
        const int e = file + (text[i + 1] - '1') * 8;
        const bool expected = pos.sideToMove() == White ? text[i + 1] == '6' : text[i + 1] == '3';
        const int from = text[i + 1] == '3' ? file + 8 : e + 8;
        const int to = text[i + 1] == '3' ? file + 24 : e - 8;
        const int them = 1 - pos.sideToMove();
        if (expected && pos.board[to] == pieceCode(them, Pawn) && !pos.board[e] && !pos.board[from]) {
            pos.lastMove = makeMoveWord(from, to, DoublePush);
            Bitboard beside = ((Bitboard{1} << to << 1) & ~FileA) | ((Bitboard{1} << to >> 1) & ~FileH);
            if (beside & pos.bb[pos.sideToMove()][Pawn]) {
                pos.epMask = Bitboard{1} << e;
                pos.key ^= zobristKeys[EnPassantKeys + e];
            }
        }
    }
    result = pos;
    castling = geo;
    return true;
}

std::string writeFen(const Position& pos)
{
    std::string fen;
    const char* letters = " PNBRQK";
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int sq = rank * 8 + file;
            char letter = 0;
            for (int u = 0; u < 2; ++u)
                for (int t = Pawn; t <= King; ++t)
                    if ((pos.bb[u][t] >> sq) & 1)
                        letter = static_cast<char>(u == White ? letters[t] : letters[t] | 0x20);
            if (!letter) {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += letter;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank)
            fen += '/';
    }
    fen += pos.sideToMove() == White ? " w " : " b ";
    const char rights[4] = {'K', 'Q', 'k', 'q'};
    bool any = false;
    for (int right = 0; right < 4; ++right)
        if (!(pos.castleLost & (1 << right))) {
            fen += rights[right];
            any = true;
        }
    if (!any)
        fen += '-';
    fen += ' ';
    const int us = pos.sideToMove();
    if (pos.epMask && (pawnAttacks(1 - us, pos.epMask) & pos.bb[us][Pawn])) {
        int e = lowestSquare(pos.epMask);
        fen += static_cast<char>('a' + fileOf(e));
        fen += static_cast<char>('1' + rankOf(e));
    } else {
        fen += '-';
    }
    return fen;
}

std::string checkConsistency(const Position& pos)
{
    for (int u = 0; u < 2; ++u) {
        Bitboard all = 0;
        for (int t = Pawn; t <= King; ++t) {
            if (all & pos.bb[u][t])
                return "overlapping piece sets";
            all |= pos.bb[u][t];
        }
        if (all != pos.bb[u][0])
            return "colour set differs from its pieces";
    }
    if (pos.occupied != (pos.bb[0][0] | pos.bb[1][0]) || (pos.bb[0][0] & pos.bb[1][0]))
        return "occupied set";
    for (int sq = 0; sq < 64; ++sq) {
        int code = 0;
        for (int u = 0; u < 2; ++u)
            for (int t = Pawn; t <= King; ++t)
                if ((pos.bb[u][t] >> sq) & 1)
                    code = pieceCode(u, t);
        if (pos.board[sq] != code)
            return "board square " + std::to_string(sq);
    }
    if (pos.pieceCount != popCount(pos.occupied))
        return "piece count";
    if (pos.key != computeKey(pos))
        return "key";
    if (pos.pawnKingKey != computePawnKingKey(pos))
        return "pawn-king key";
    if (pos.materialKeySq != computeMaterialKey(pos, true))
        return "material key with square colours";
    if (pos.materialKey != computeMaterialKey(pos, false))
        return "material key";
    if (pos.bb[0][King] && pos.bb[1][King] && isInCheck(pos, pos.sideToMove()) != (isKingAttacked(pos, pos.sideToMove()) != 0))
        return "the two check tests disagree";
    return "";
}

} // namespace velsun
