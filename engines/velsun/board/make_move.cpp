#include "board/make_move.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "eval/piece_square.h"
#include "frontend/options.h"
#include "frontend/threads.h"
#include "frontend/utilities.h"
#include "moves/generate.h"
#include "tt/transposition_table.h"

namespace velsun {

namespace {

Bitboard bitOf(int square) { return Bitboard{1} << square; }

void prefetch(const void* p) { __builtin_prefetch(p); }

// Moves a piece of colour u and type t between two squares in every field but `board`.
void shiftPiece(Position& c, std::uint64_t& k, int u, int t, int from, int to)
{
    Bitboard both = bitOf(from) | bitOf(to);
    c.bb[u][t] ^= both;
    c.bb[u][0] ^= both;
    k ^= zobristKeys[zobristIndex(u, t, from)] ^ zobristKeys[zobristIndex(u, t, to)];
    c.pawnKingKey ^= pawnKingKeys[zobristIndex(u, t, from)] ^ pawnKingKeys[zobristIndex(u, t, to)];
    c.psq = pairSubtract(pairAdd(c.psq, pieceSquareValue[zobristIndex(u, t, to)]), pieceSquareValue[zobristIndex(u, t, from)]);
}

// Takes a piece of colour u and type t off `square` in every field but `board`.
void removePiece(Position& c, std::uint64_t& k, int u, int t, int square)
{
    c.bb[u][t] ^= bitOf(square);
    c.bb[u][0] ^= bitOf(square);
    k ^= zobristKeys[zobristIndex(u, t, square)];
    c.pawnKingKey ^= pawnKingKeys[zobristIndex(u, t, square)];
    c.materialKeySq -= materialKeys[u * 16 + t * 2 + darkSquare(square)];
    c.materialKey -= materialKeys[u * 16 + t * 2];
    c.psq = pairSubtract(c.psq, pieceSquareValue[zobristIndex(u, t, square)]);
    c.pieceCount -= 1;
    c.phase = static_cast<std::int16_t>(c.phase - phaseWeight[t]);
}

void updateCastling(Position& c, std::uint64_t& k, int a, int b)
{
    std::uint8_t old = c.castleLost;
    c.castleLost |= castling.castleMaskBySquare[a] | castling.castleMaskBySquare[b];
    k ^= castleKeys[old] ^ castleKeys[c.castleLost];
}

void prefetchTables(const Position& c, bool withPawns)
{
    ttPrefetch(c.key);
    if (c.evalCacheTable)
        prefetch(&c.evalCacheTable[c.key & evalCacheMask]);
    if (withPawns && c.pawnHashTable)
        prefetch(&c.pawnHashTable[c.pawnKingKey & pawnHashMask]);
}

bool parseSquare(char file, char rank, int& square)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return false;
    square = (file - 'a') + (rank - '1') * 8;
    return true;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

} // namespace

bool makeMove(const Position& parent, Position& child, Move move)
{
    const int m = parent.ply & 1, o = 1 - m;
    const int from = moveFrom(move), to = moveTo(move), type = moveType(move);
    child = parent;
    child.previous = &parent;
    child.movedType = 0;
    child.capturedType = 0;
    child.lastMove = move;
    child.staticEval = NoStaticEval;
    child.rule50 += 1;
    child.contIndex = m * 448 + (parent.board[from] & 7) * 64 + to;
    child.prevContIndex = m * 448 + parent.movedType * 64 + (parent.lastMove & 63);
    const int thread = parent.threadIndex;
    if (!stopFlags[thread].load(std::memory_order_relaxed))
        threadBlocks[thread].nodes.fetch_add(1, std::memory_order_relaxed);

    std::uint64_t k = parent.key;
    if (parent.epMask) {
        k ^= zobristKeys[EnPassantKeys + lowestSquare(parent.epMask)];
        child.epMask = 0;
    }
    k ^= zobristKeys[m] ^ zobristKeys[o];

    if (move == 0) {
        child.key = k;
        child.ply += 1;
        child.inCheck = 0;
        child.contIndex = child.prevContIndex = m * 448;
        prefetchTables(child, false);
        return true;
    }

    const int piece = parent.board[from];
    const int t = piece & 7;
    child.movedType = static_cast<std::int16_t>(t);

    if (type == Castle) {
        const int rank = from & 56;
        const int kingTo = rank + (from < to ? 6 : 2);
        const int rookTo = rank + (from < to ? 5 : 3);
        if (kingTo != from) {
            shiftPiece(child, k, m, King, from, kingTo);
            child.board[from] = 0;
            child.board[kingTo] = static_cast<std::uint8_t>(piece);
        }
        updateCastling(child, k, from, kingTo);
        if (rookTo != to) {
            shiftPiece(child, k, m, Rook, to, rookTo);
            child.board[rookTo] = static_cast<std::uint8_t>(pieceCode(m, Rook));
            if (to != kingTo)
                child.board[to] = 0;
        }
        child.key = k;
        child.ply += 1;
        child.occupied = child.bb[0][0] | child.bb[1][0];
        // With the standard king and rooks the generator's path test suffices.
        if (!options.chess960 && !castling.chess960)
            return true;
        return !isKingAttacked(child, m);
    }

    const int captured = parent.board[to];
    shiftPiece(child, k, m, t, from, to);
    child.board[to] = static_cast<std::uint8_t>(piece);
    child.board[from] = 0;
    updateCastling(child, k, from, to);

    if (type >= PromoQueen) {
        static const int newTypes[8] = {0, 0, 0, 0, Queen, Knight, Rook, Bishop};
        const int nt = newTypes[type];
        const int d = darkSquare(to);
        child.rule50 = 0;
        child.bb[m][Pawn] ^= bitOf(to);
        child.bb[m][nt] ^= bitOf(to);
        child.board[to] = static_cast<std::uint8_t>(pieceCode(m, nt));
        k ^= zobristKeys[zobristIndex(m, Pawn, to)] ^ zobristKeys[zobristIndex(m, nt, to)];
        child.pawnKingKey ^= pawnKingKeys[zobristIndex(m, Pawn, to)] ^ pawnKingKeys[zobristIndex(m, nt, to)];
        child.psq = pairAdd(pairSubtract(child.psq, pieceSquareValue[zobristIndex(m, Pawn, to)]),
                            pieceSquareValue[zobristIndex(m, nt, to)]);
        child.materialKeySq += materialKeys[m * 16 + nt * 2 + d] - materialKeys[m * 16 + 2 + d];
        child.materialKey += materialKeys[m * 16 + nt * 2] - materialKeys[m * 16 + 2];
        child.phase = static_cast<std::int16_t>(child.phase + phaseWeight[nt]);
    } else if (type == EnPassant) {
        const int victim = (from & 56) | (to & 7);
        child.rule50 = 0;
        removePiece(child, k, o, Pawn, victim);
        child.board[victim] = 0;
    } else if (type == DoublePush) {
        child.rule50 = 0;
        Bitboard beside = ((bitOf(to) << 1) & ~FileA) | ((bitOf(to) >> 1) & ~FileH);
        if (beside & parent.bb[o][Pawn]) {
            child.epMask = bitOf((from + to) / 2);
            k ^= zobristKeys[EnPassantKeys + (from + to) / 2];
        }
    }
    if ((type == Normal || type >= PromoQueen) && captured && (captured & 7) && ((captured & BlackBit) ? 1 : 0) == o) {
        const int x = captured & 7;
        removePiece(child, k, o, x, to);
        child.rule50 = 0;
        child.capturedType = static_cast<std::int16_t>(x);
    }
    child.key = k;
    prefetchTables(child, true);
    child.ply += 1;
    if (t == Pawn)
        child.rule50 = 0;
    child.occupied = child.bb[0][0] | child.bb[1][0];
    return !isKingAttacked(child, m);
}

bool isPseudoLegal(const Position& pos, std::uint32_t move)
{
    if (move == 0)
        return false;
    const int m = pos.sideToMove();
    const Move plain = static_cast<Move>(move & 0xffff);
    const int from = moveFrom(plain), to = moveTo(plain), type = (plain >> 12) & 7;
    if (type == EnPassant) {
        if (!pos.epMask)
            return false;
        int e = lowestSquare(pos.epMask);
        for (Bitboard b = pawnAttacks(1 - m, pos.epMask) & pos.bb[m][Pawn]; b; b &= b - 1)
            if (plain == makeMoveWord(lowestSquare(b), e, EnPassant))
                return true;
        return false;
    }
    if (type == Castle) {
        ScoredMove list[2];
        int n = generateCastles(pos, m, list);
        for (int i = 0; i < n; ++i)
            if ((list[i] & 0xffff) == plain)
                return true;
        return false;
    }
    const Bitboard own = pos.bb[m][0];
    if (!(own >> from & 1) || (own >> to & 1))
        return false;
    const int piece = pos.board[from] & 7;
    if (piece != Pawn && (type == DoublePush || type >= PromoQueen))
        return false;
    switch (piece) {
    case Pawn: {
        const int one = from + (m == White ? 8 : -8);
        if ((bitOf(one) & (Rank1 | Rank8)) && type < PromoQueen)
            return false;
        // A capture or single push carries no double-push type (make move would misread it).
        if (pos.occupied >> to & 1)
            return type != DoublePush && rankOf(to) == rankOf(one) && std::abs(fileOf(to) - fileOf(one)) == 1;
        if (pos.occupied >> one & 1)
            return false;
        if (to == one)
            return type != DoublePush;
        const int two = one + (m == White ? 8 : -8);
        const Bitboard startRank = m == White ? Rank2 : Rank7;
        return (bitOf(from) & startRank) && type == DoublePush && to == two && !(pos.occupied >> two & 1);
    }
    case Knight: return knightAttacks[from] >> to & 1;
    case Bishop: return (bishopRays[from] >> to & 1) && !(between[from][to] & pos.occupied);
    case Rook: return (rookRays[from] >> to & 1) && !(between[from][to] & pos.occupied);
    case Queen: return (queenRays[from] >> to & 1) && !(between[from][to] & pos.occupied);
    case King: return kingAttacks[from] >> to & 1;
    default: return false;
    }
}

bool givesCheck(const Position& pos, Move move)
{
    const int m = pos.sideToMove();
    const int e = pos.kingSquare(1 - m);
    const int from = moveFrom(move), to = moveTo(move);
    switch (pos.board[from] & 7) {
    case Pawn:
        if (pawnAttacks(m, bitOf(to)) >> e & 1)
            return true;
        break;
    case Knight:
        if (knightAttacks[to] >> e & 1)
            return true;
        break;
    case Bishop:
        if ((bishopRays[to] >> e & 1) && !(between[to][e] & pos.occupied))
            return true;
        break;
    case Rook:
        if ((rookRays[to] >> e & 1) && !(between[to][e] & pos.occupied))
            return true;
        break;
    case Queen:
        if ((queenRays[to] >> e & 1) && !(between[to][e] & pos.occupied))
            return true;
        break;
    case King:
        if (kingAttacks[to] >> e & 1)
            return true;
        break;
    }
    const Bitboard after = (pos.occupied ^ bitOf(from)) | bitOf(to);
    if ((bishopRays[e] >> from & 1) && (bishopAttacks(e, after) & (pos.bb[m][Bishop] | pos.bb[m][Queen])))
        return true;
    if (rookRays[e] >> from & 1)
        return (rookAttacks(e, after) & (pos.bb[m][Rook] | pos.bb[m][Queen])) != 0;
    return false;
}

bool uncoversAttackOnKing(const Position& pos, int kc, Move move)
{
    const int k = lowestSquare(pos.bb[kc][King]);
    const int s = 1 - kc;
    const int from = moveFrom(move), to = moveTo(move);
    if (!(queenRays[k] >> from & 1))
        return false;
    const Bitboard after = (pos.occupied ^ bitOf(from)) | bitOf(to);
    if (bishopRays[k] >> from & 1) {
        Bitboard a = bishopAttacks(k, after) & ~bitOf(to);
        if ((a & (pos.bb[s][Bishop] | pos.bb[s][Queen])) && (a >> from & 1)) {
            if (!(between[k][to] & a))
                return true;
        }
    }
    if (!(rookRays[k] >> from & 1))
        return false;
    Bitboard a = rookAttacks(k, after) & ~bitOf(to);
    if ((a & (pos.bb[s][Rook] | pos.bb[s][Queen])) && (a >> from & 1))
        return !(between[k][to] & a);
    return false;
}

bool applyMoveText(const Position& parent, Position& child, const std::string& text)
{
    if (text.size() < 4)
        return false;
    int from, to;
    // Lower-case coordinates are tried directly; anything else only by comparing texts.
    if (parseSquare(text[0], text[1], from) && parseSquare(text[2], text[3], to)) {
        const int us = parent.sideToMove();
        int type = Normal;
        if (parent.board[from] == pieceCode(us, Pawn) && std::abs(from - to) == 16)
            type = DoublePush;
        if (text.size() > 4) {
            switch (text[4]) {
            case 'q': type = PromoQueen; break;
            case 'r': type = PromoRook; break;
            case 'b': type = PromoBishop; break;
            case 'n': type = PromoKnight; break;
            }
        }
        const Move move = makeMoveWord(from, to, type);
        if (isPseudoLegal(parent, move) && makeMove(parent, child, move)) {
            child.inCheck = isInCheck(child, child.sideToMove());
            return true;
        }
    }
    ScoredMove list[MaxMoves];
    const int n = generateAll(parent, list);
    for (int i = 0; i < n; ++i) {
        const Move candidate = static_cast<Move>(list[i] & 0xffff);
        char buffer[6];
        moveToText(candidate, buffer);
        if (!equalsIgnoringCase(text, buffer))
            continue;
        if (makeMove(parent, child, candidate)) {
            child.inCheck = isInCheck(child, child.sideToMove());
            return true;
        }
        std::fprintf(stderr, "Cannot execute move %s\n", text.c_str());
    }
    return false;
}

} // namespace velsun
