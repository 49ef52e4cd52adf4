#include "eval/pieces.h"

#include <algorithm>

#include "board/attacks.h"
#include "eval/eval_bits.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"

namespace velsun {

namespace {

constexpr Bitboard LightSquares = 0x55aa55aa55aa55aaULL;
constexpr Bitboard bit(int square) { return Bitboard{1} << square; }
constexpr Bitboard sameColourSquares(int square) { return (LightSquares & bit(square)) ? LightSquares : ~LightSquares; }

ScorePair times(ScorePair value, Bitboard set) { return pairTimes(value, popCount(set)); }

// Values by kind (pawn .. queen) of the threat rules.
constexpr int PawnThreatMg[7] = {0, 0, 528, 393, 651, 609, 0}, PawnThreatEg[7] = {0, 0, 417, 381, 654, 545, 0};
constexpr int MinorThreatMg[7] = {0, 0, 170, 172, 270, 180, 0}, MinorThreatEg[7] = {0, 124, 161, 176, 401, 442, 0};
constexpr int RookThreatMg[7] = {0, 0, 150, 150, 0, 131, 0}, RookThreatEg[7] = {0, 94, 232, 221, 128, 180, 0};

struct AttackSets {
    int king[2];
    Bitboard pieces[2];  // knights, bishops, rooks, queens
    Bitboard pawnAtt[2], knightAtt[2], bishopAtt[2], rookAtt[2], queenAtt[2];
    Bitboard all[2];   // the five above
    Bitboard full[2];  // all of them and the king
    Bitboard zone[2];
    Bitboard blockers[2];
    Bitboard area[2];
};

void pieceStep(const Position& pos, AttackSets& s, int us, int& danger, PieceTerms& t)
{
    const int them = 1 - us;
    ScorePair* term = t.term[us];
    const Bitboard allPawns = pos.bb[White][Pawn] | pos.bb[Black][Pawn];

    for (Bitboard b = pos.bb[us][Knight]; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        term[KnightProximityTerm] = pairAdd(term[KnightProximityTerm], knightKingProximity[chebyshev(sq, s.king[us])]);
        const MobilityResult m = knightMobility(us, sq, s.area[us], s.zone[them]);
        if (m.zoneHit)
            danger += 3;
        const int count = (s.blockers[us] & bit(sq)) ? 0 : m.count;
        term[KnightMobilityTerm] = pairAdd(term[KnightMobilityTerm], knightMobilityValue[count]);
    }

    for (Bitboard b = pos.bb[us][Bishop]; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        term[BishopMobilityTerm] = pairAdd(term[BishopMobilityTerm], bishopPawnMobilityValue[popCount(bishopAttacks(sq, allPawns))]);
        const MobilityResult m = bishopMobility(pos, sq, s.area[us], s.zone[them], s.bishopAtt[us], s.king[us], s.blockers[us]);
        if (m.zoneHit)
            danger += 1;
        term[BishopMobilityTerm] = pairAdd(term[BishopMobilityTerm], bishopMobilityValue[m.count]);
        const Bitboard colour = sameColourSquares(sq);
        const int same = popCount(pos.bb[us][Pawn] & colour), other = popCount(pos.bb[us][Pawn] & ~colour);
        ScorePair pawns = pairAdd(pairTimes(makePair(-17, -27), same - 2), pairTimes(makePair(29, 11), other - 2));
        if (popCount(pos.bb[us][Bishop]) >= 2 && !(pos.bb[them][Bishop] & colour))
            pawns = pairAdd(pawns, pairTimes(makePair(-17, -27), same - 2));
        term[BishopPawnsTerm] = pairAdd(term[BishopPawnsTerm], pawns);
        const int rank = rankOf(sq);
        if (rank >= 1 && rank <= 6) {
            Bitboard three = 0;
            if (rank + 3 <= 7)
                three |= bit(sq + 24);
            if (rank - 3 >= 0)
                three |= bit(sq - 24);
            Bitboard enemyHalf = 0;
            for (int r = 4; r < 8; ++r)
                enemyHalf |= relativeRankSet(us, r);
            if (three & enemyHalf & pos.bb[them][Knight])
                term[BishopKnightTerm] = pairAdd(term[BishopKnightTerm], makePair(20, 19));
        }
    }

    const Bitboard rookArea = s.area[us] & ~(s.knightAtt[them] & ~s.pieces[them]);
    for (Bitboard b = pos.bb[us][Rook]; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        const MobilityResult m = rookMobility(pos, us, sq, rookArea, s.zone[them], s.rookAtt[us], s.king[us], s.blockers[us]);
        if (m.zoneHit)
            danger += 2;
        if (relativeRank(us, s.king[them]) == 7 && relativeRank(us, sq) == 6)
            term[RookZoneFileTerm] = pairAdd(term[RookZoneFileTerm], makePair(64, 163));
        if (fileOf(sq) == fileOf(s.king[them]) && !(between[sq][s.king[them]] & pos.bb[us][Pawn]))
            danger += 2;
        const Bitboard file = FileA << fileOf(sq);
        if (!(pos.bb[us][Pawn] & file)) {
            ScorePair value;
            if (!(pos.bb[them][Pawn] & file))
                value = makePair(185, 157);
            else if (!(pos.bb[them][Pawn] & file & s.pawnAtt[them]))
                value = makePair(112, 94);
            else
                value = makePair(20, 44);
            term[RookZoneFileTerm] = pairAdd(term[RookZoneFileTerm], value);
        }
        term[RookMobilityTerm] = pairAdd(term[RookMobilityTerm], rookMobilityValue[m.count]);
    }
}

void queenStep(const Position& pos, AttackSets& s, int us, int& danger, PieceTerms& t)
{
    const int them = 1 - us;
    if (!pos.bb[us][Queen]) {
        danger -= 3;
        return;
    }
    const Bitboard area = ~(bit(s.king[us]) | pos.bb[us][Pawn]) &
                          ~(s.pawnAtt[them] | s.knightAtt[them] | s.bishopAtt[them] | s.rookAtt[them]);
    for (Bitboard b = pos.bb[us][Queen]; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        const MobilityResult d = bishopMobility(pos, sq, area, s.zone[them], s.queenAtt[us], s.king[us], s.blockers[us]);
        const MobilityResult l = rookMobility(pos, us, sq, area, s.zone[them], s.queenAtt[us], s.king[us], s.blockers[us]);
        if (d.zoneHit || l.zoneHit)
            danger += 1;
        t.term[us][QueenMobilityTerm] = pairAdd(t.term[us][QueenMobilityTerm], queenMobilityValue[d.count + l.count]);
    }
}

// Checks of `us` against the enemy king.
int checkDanger(const Position& pos, const AttackSets& s, int us, PieceTerms& t)
{
    const int them = 1 - us;
    const int k = s.king[them];
    const Bitboard undefended = ~s.all[them] & ~s.zone[them];
    const Bitboard ours = pos.bb[us][0];
    const Bitboard diagonals = bishopAttacks(k, pos.occupied), lines = rookAttacks(k, pos.occupied);
    int danger = 0;
    auto check = [&](Bitboard squares, int weight) {
        if (squares)
            danger += weight;
        if (squares & undefended)
            danger += weight;
    };
    check(s.knightAtt[us] & knightAttacks[k] & ~ours, 4);
    check(s.bishopAtt[us] & diagonals & ~ours, 3);
    check(s.rookAtt[us] & lines & ~ours, 4);

    int q = 0;
    const Bitboard distant = s.queenAtt[us] & (diagonals | lines) & ~ours & ~s.zone[them];
    if (distant)
        q = (distant & undefended) ? 10 : 5;
    const Bitboard backed = s.knightAtt[us] | s.bishopAtt[us] | s.rookAtt[us] | s.pawnAtt[us] | kingAttacks[s.king[us]];
    for (Bitboard b = s.zone[them] & s.queenAtt[us] & ~s.all[them] & ~ours; b; b &= b - 1)
        q += (backed & (b & (0 - b))) ? 10 : 1;
    t.queenChecks[us] = std::min(q, 25);
    return danger + t.queenChecks[us];
}

void threatStep(const Position& pos, const AttackSets& s, int us, PieceTerms& t)
{
    const int them = 1 - us;
    ScorePair* term = t.term[us];

    // Pieces attacked by pawns.
    const Bitboard hit = s.pieces[them] & s.pawnAtt[us];
    if (hit) {
        const Bitboard safe = pos.bb[us][Pawn] & (~s.full[them] | s.full[us]);
        const Bitboard safeAtt = pawnAttacks(us, safe);
        if (hit & ~safeAtt)
            term[PawnThreatTerm] = pairAdd(term[PawnThreatTerm], makePair(262, 236));
        for (int kind = Knight; kind <= Queen; ++kind)
            term[PawnThreatTerm] = pairAdd(term[PawnThreatTerm], times(makePair(PawnThreatMg[kind], PawnThreatEg[kind]),
                                                                       hit & safeAtt & pos.bb[them][kind]));
    }

    // Pieces and men attacked by minors and rooks, hanging men, men next to our king.
    const Bitboard defendedPieces = s.pieces[them] & s.pawnAtt[them];
    const Bitboard weak = pos.bb[them][0] & ~s.pawnAtt[them] & s.full[us];
    if (defendedPieces | weak) {
        const Bitboard minorTargets = (defendedPieces | weak) & (s.knightAtt[us] | s.bishopAtt[us]);
        const Bitboard rookTargets = (weak | pos.bb[them][Queen]) & s.rookAtt[us];
        for (int kind = Pawn; kind <= Queen; ++kind) {
            term[PieceThreatTerm] = pairAdd(term[PieceThreatTerm], times(makePair(MinorThreatMg[kind], MinorThreatEg[kind]),
                                                                         minorTargets & pos.bb[them][kind]));
            term[PieceThreatTerm] = pairAdd(term[PieceThreatTerm], times(makePair(RookThreatMg[kind], RookThreatEg[kind]),
                                                                         rookTargets & pos.bb[them][kind]));
        }
        term[PieceThreatTerm] = pairAdd(term[PieceThreatTerm], times(makePair(180, 105), weak & ~s.full[them]));
        const int near = popCount(weak & kingAttacks[s.king[us]]);
        if (near == 1)
            term[PieceThreatTerm] = pairAdd(term[PieceThreatTerm], makePair(11, 232));
        else if (near > 1)
            term[PieceThreatTerm] = pairAdd(term[PieceThreatTerm], makePair(34, 518));
    }

    // Safe pawn pushes that would attack enemy men.
    const Bitboard empty = ~pos.occupied;
    const Bitboard pawns = pos.bb[us][Pawn];
    const Bitboard single = forward(us, pawns & ~relativeRankSet(us, 6)) & empty;
    const Bitboard twice = forward(us, forward(us, pawns & relativeRankSet(us, 1)) & empty) & empty;
    const Bitboard pushes = (single | twice) & ~s.pawnAtt[them] & (~s.full[them] | s.full[us]);
    term[SafePushTerm] = times(makePair(116, 71), pawnAttacks(us, pushes) & pos.bb[them][0] & ~s.pawnAtt[us]);

    term[UndefendedPawnTerm] = undefendedPawns[popCount(pawns & ~s.all[us])];
}

void passerStep(const Position& pos, const AttackSets& s, const PawnEntry& entry, int us, PieceTerms& t)
{
    const int them = 1 - us;
    const bool queenEnding = pos.phase == 44 && pos.bb[White][Queen] && pos.bb[Black][Queen];
    int largest = -1;
    for (int i = 0; i < 8 && entry.passedSquares[us][i]; ++i) {
        const int sq = entry.passedSquares[us][i];
        const int r = relativeRank(us, sq) - 1;
        largest = std::max(largest, r);
        ScorePair value = queenEnding ? queenEndingPassed[r] : passedBase[r];
        if (r >= 2) {
            const Bitboard behind = behindOf(us, bit(sq));
            if (r >= 3) {
                if (behind & pos.bb[us][Rook])
                    value = pairAdd(value, makePair(62, 274));
                if (behind & pos.bb[them][Rook])
                    t.term[them][PasserTerm] = pairAdd(t.term[them][PasserTerm], makePair(62, 274));
            }
            const int front = squareAhead(us, sq);
            if (!(pos.occupied & bit(front))) {
                const Bitboard path = fillAhead(us, bit(front));
                const Bitboard defended = path & (s.all[us] | s.zone[us]);
                Bitboard contested = path & (s.all[them] | s.zone[them] | pos.bb[them][0]);
                const Bitboard heavy = pos.bb[them][Rook] | pos.bb[them][Queen];
                if (behind & heavy) {
                    const int h = lowestSquare(behind & heavy);
                    if (!(between[h][sq] & pos.occupied & ~heavy))
                        contested = path;
                }
                const int k = r * (r - 1);
                if (!contested)
                    value = pairAdd(value, pairTimes(defended == path ? makePair(13, 67) : makePair(10, 60), k));
                else if (!(contested & ~defended))
                    value = pairAdd(value, pairTimes(makePair(10, 36), k));
                if (!(path & pos.bb[us][0]))
                    value = pairAdd(value, pairTimes(makePair(1, 3), k));
            }
        }
        t.term[us][PasserTerm] = pairAdd(t.term[us][PasserTerm], value);
    }

    if (pos.phase != 0 || largest < 0)
        return;
    ScorePair ending = makePair(0, 40 * largest);
    for (int i = 0; i < 8 && entry.passedSquares[us][i]; ++i) {
        const int sq = entry.passedSquares[us][i];
        const int row = relativeRank(us, sq);
        if (row < 2)
            continue;
        const int front = squareAhead(us, sq);
        ending = pairAdd(ending, pairAdd(pawnEndingOwnKing[row][chebyshev(front, s.king[us])],
                                         pawnEndingEnemyKing[row][chebyshev(front, s.king[them])]));
    }
    t.term[us][PawnEndingTerm] = ending;
}

void outpostAndFurtherSteps(const Position& pos, const AttackSets& s, int us, PieceTerms& t)
{
    const int them = 1 - us;
    ScorePair* term = t.term[us];
    const Bitboard ownPawns = pos.bb[us][Pawn], enemyPawns = pos.bb[them][Pawn];
    const Bitboard knights = pos.bb[us][Knight], bishops = pos.bb[us][Bishop];
    const Bitboard reach = pawnAttacks(them, fillAhead(them, enemyPawns));  // squares enemy pawns can ever attack

    const Bitboard outpostSquares = us == White ? 0x00003c3c3c000000ULL : 0x0000003c3c3c0000ULL;
    for (Bitboard b = (knights | bishops) & outpostSquares & s.pawnAtt[us] & ~reach; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        term[OutpostTerm] = pairAdd(term[OutpostTerm], makePair(62, 70));
        if (!pos.bb[them][Knight] && !(pos.bb[them][Bishop] & sameColourSquares(sq)))
            term[OutpostTerm] = pairAdd(term[OutpostTerm], makePair(156, 74));
    }

    ScorePair f = times(makePair(55, 29), s.pieces[us] & s.pawnAtt[us]);
    f = pairAdd(f, times(makePair(14, 34), knights & forward(them, enemyPawns) & ~reach));
    f = pairAdd(f, times(makePair(35, 27), (knights | bishops | pos.bb[us][Rook]) & ~reach));
    f = pairAdd(f, times(makePair(-43, -167), ownPawns & backward(us, pos.occupied)));
    const Bitboard theirPieces = s.knightAtt[them] | s.bishopAtt[them] | s.rookAtt[them] | s.queenAtt[them] | kingAttacks[s.king[them]];
    const Bitboard ourPieces = s.knightAtt[us] | s.bishopAtt[us] | s.rookAtt[us] | s.queenAtt[us] | kingAttacks[s.king[us]];
    f = pairAdd(f, times(makePair(-21, -42), ownPawns & backward(us, theirPieces & ~ourPieces)));
    const Bitboard files = fileOf(s.king[them]) <= 3 ? 0x78ULL * FileA : 0x1eULL * FileA;  // d-g, or b-e
    f = pairAdd(f, times(makePair(20, 3), enemyPawns & files & relativeRankSet(them, 1) & backward(them, pos.occupied)));
    f = pairAdd(f, times(makePair(32, 8), (knights | bishops) & backward(us, ownPawns)));
    f = pairAdd(f, times(makePair(32, 8), knights & pawnAttacks(them, ownPawns)));
    f = pairAdd(f, times(makePair(73, 0), bishops & forward(us, bit(s.king[us]))));
    term[FurtherTerm] = f;

    const int flip = us == White ? 0 : 56;
    const Bitboard own = pos.bb[us][0];
    if ((bishops & bit(7 ^ flip)) && (own & bit(14 ^ flip)))
        term[CornerBishopTerm] = pairAdd(term[CornerBishopTerm], makePair(-63, -96));
    if ((bishops & bit(0 ^ flip)) && (own & bit(9 ^ flip)))
        term[CornerBishopTerm] = pairAdd(term[CornerBishopTerm], makePair(-63, -96));
}

} // namespace

MobilityResult knightMobility(int colour, int square, Bitboard area, Bitboard enemyKingZone)
{
    const Bitboard steps = knightAttacks[square];
    return {popCount(steps & area) + popCount(steps & area & ranksAhead(colour, square)), (steps & enemyKingZone) != 0};
}

MobilityResult bishopMobility(const Position& pos, int square, Bitboard area, Bitboard enemyKingZone,
                              Bitboard& attackSet, int ownKing, Bitboard blockers)
{
    const Bitboard attacks = bishopAttacks(square, pos.occupied);
    attackSet |= attacks;
    Bitboard counted = attacks & area;
    if (blockers & bit(square))
        counted &= between[ownKing][square];
    return {popCount(counted), (attacks & enemyKingZone) != 0};
}

MobilityResult rookMobility(const Position& pos, int colour, int square, Bitboard area, Bitboard enemyKingZone,
                            Bitboard& attackSet, int ownKing, Bitboard blockers)
{
    const Bitboard attacks = rookAttacks(square, pos.occupied & ~(pos.bb[colour][Rook] | pos.bb[colour][Queen]));
    attackSet |= attacks;
    Bitboard counted = attacks & area;
    if (blockers & bit(square))
        counted &= between[ownKing][square];
    return {popCount(counted), (attacks & enemyKingZone) != 0};
}

Bitboard kingBlockers(const Position& pos, int colour)
{
    const int them = 1 - colour;
    const int k = pos.kingSquare(colour);
    const Bitboard snipers = (bishopRays[k] & (pos.bb[them][Bishop] | pos.bb[them][Queen])) |
                             (rookRays[k] & (pos.bb[them][Rook] | pos.bb[them][Queen]));
    Bitboard blockers = 0;
    for (Bitboard b = snipers & ~bit(k); b; b &= b - 1) {
        const Bitboard inside = between[k][lowestSquare(b)] & pos.occupied;
        if (popCount(inside) == 1)
            blockers |= inside;
    }
    return blockers;
}

ScorePair PieceTerms::total(int colour) const
{
    ScorePair sum = 0;
    for (ScorePair p : term[colour])
        sum = pairAdd(sum, p);
    return sum;
}

void computePieceTerms(const Position& pos, const PawnEntry& entry, PieceTerms& t)
{
    t = PieceTerms{};
    AttackSets s{};
    for (int c = 0; c < 2; ++c) {
        s.king[c] = pos.kingSquare(c);
        s.pieces[c] = pos.bb[c][Knight] | pos.bb[c][Bishop] | pos.bb[c][Rook] | pos.bb[c][Queen];
        s.pawnAtt[c] = pawnAttacks(c, pos.bb[c][Pawn]);
        for (Bitboard b = pos.bb[c][Knight]; b; b &= b - 1)
            s.knightAtt[c] |= knightAttacks[lowestSquare(b)];
        s.zone[c] = kingAttacks[s.king[c]];
        s.blockers[c] = kingBlockers(pos, c);
    }
    for (int c = 0; c < 2; ++c) {
        const int them = 1 - c;
        s.area[c] = ~(bit(s.king[c]) | pos.bb[c][Pawn]) & (~s.pawnAtt[them] | s.pieces[them]);
    }

    // Rooks shut in by their own king.
    if ((s.king[White] == 5 || s.king[White] == 6) && (pos.bb[White][Rook] & (bit(6) | bit(7) | bit(14) | bit(15))))
        t.term[White][TrappedRookTerm] = makePair(-282, -101);
    if ((s.king[Black] == 61 || s.king[Black] == 62) && (pos.bb[Black][Rook] & (bit(54) | bit(55) | bit(62) | bit(63))))
        t.term[Black][TrappedRookTerm] = makePair(-282, -101);

    int danger[2];
    for (int c = 0; c < 2; ++c) {
        danger[c] = 3 - entry.shelterIndex[1 - c];
        pieceStep(pos, s, c, danger[c], t);
    }
    for (int c = 0; c < 2; ++c) {
        t.dangerBeforeQueens[c] = danger[c];
        queenStep(pos, s, c, danger[c], t);
        t.dangerAfterQueens[c] = danger[c];
    }
    for (int c = 0; c < 2; ++c) {
        s.all[c] = s.pawnAtt[c] | s.knightAtt[c] | s.bishopAtt[c] | s.rookAtt[c] | s.queenAtt[c];
        s.full[c] = s.all[c] | kingAttacks[s.king[c]];
    }
    for (int c = 0; c < 2; ++c)
        danger[c] += checkDanger(pos, s, c, t);

    // Squares next to a king that only the attacker covers.
    for (int c = 0; c < 2; ++c) {
        const int attacker = 1 - c;
        danger[attacker] += 2 * popCount(s.zone[c] & s.full[attacker] & ~s.all[c]);
        danger[attacker] = std::max(danger[attacker], 0);
    }

    const Bitboard centre = wingCentre[White][s.king[White]] | wingCentre[Black][s.king[Black]];
    for (int c = 0; c < 2; ++c) {
        t.danger[c] = std::min(danger[c], 255);
        t.term[c][KingDangerTerm] = kingDanger[t.danger[c]];
        t.term[c][WingCentreTerm] = times(makePair(20, 0), s.all[c] & centre);
    }

    for (int c = 0; c < 2; ++c) {
        threatStep(pos, s, c, t);
        passerStep(pos, s, entry, c, t);
        outpostAndFurtherSteps(pos, s, c, t);
    }
}

void evaluatePieces(const Position& pos, const PawnEntry& entry, ScorePair& white, ScorePair& black)
{
    PieceTerms t;
    computePieceTerms(pos, entry, t);
    white = t.total(White);
    black = t.total(Black);
}

} // namespace velsun
