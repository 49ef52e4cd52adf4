#include "eval/pawns.h"

#include "board/attacks.h"
#include "board/square_sets.h"
#include "eval/eval_bits.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "frontend/options.h"
#include "frontend/threads.h"

namespace velsun {

namespace {

// The square sets the pawn and piece stages read, filled when the program
// loads (start-up fills them again), so that every user of the evaluation
// finds them ready.
struct SquareSetsAtLoad {
    SquareSetsAtLoad()
    {
        initSquareBits();
        initFileMasks();
    }
} squareSetsAtLoad;

constexpr Bitboard EdgeFiles = FileA | FileH;
constexpr Bitboard CentreBlock = 0x00003c3c3c3c0000ULL;  // c3-f6
constexpr Bitboard CentreFiles = 0x3cULL * FileA;         // c-f

ScorePair times(int mg, int eg, Bitboard set) { return makePair(mg * popCount(set), eg * popCount(set)); }

struct PawnSets {
    Bitboard pawns[2];
    Bitboard attacks[2];
    Bitboard all;
};

// The king's shelter and the enemy storm for a king on `kingSq`; the storm
// leaves out the pawn on `excluded`.
ScorePair shelterSum(const PawnSets& s, int us, int kingSq, int excluded)
{
    const int them = 1 - us;
    const Bitboard zone = threeFileMask[kingSq];
    const Bitboard kingFile = FileA << fileOf(kingSq);
    const int kingRank = relativeRank(us, kingSq);
    ScorePair sum = 0;
    for (Bitboard b = s.pawns[us] & zone; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        const int r = relativeRank(us, sq);
        if (r < kingRank)
            continue;
        sum = pairAdd(sum, shelterValue[r]);
        if (squareBit[sq] & kingFile)
            sum = pairAdd(sum, shelterValue[r]);
    }
    for (Bitboard b = s.pawns[them] & zone & ~squareBit[excluded]; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        const int stormRank = 7 - relativeRank(us, sq);
        if (!(s.pawns[us] & ranksBehind(us, sq)))
            sum = pairAdd(sum, stormUnopposed[stormRank]);
        else if (s.pawns[us] & squareBit[squareAhead(them, sq)])
            sum = pairAdd(sum, stormBlocked[stormRank]);
        else
            sum = pairAdd(sum, stormOther[stormRank]);
    }
    const int stormFiles = popCount(static_cast<Bitboard>(fileMaskOf(s.pawns[them] & zone)));
    return pairAdd(sum, missingStorm[stormFiles]);
}

bool lockedStructure(const PawnSets& s)
{
    const Bitboard white = s.pawns[White], black = s.pawns[Black];
    int open = 0;
    for (int f = 0; f < 8; ++f) {
        const Bitboard file = FileA << f;
        if (!(white & file) && !(black & file & ~Rank7))
            ++open;
        if (!(black & file) && !(white & file & ~Rank2))
            ++open;
    }
    if (open < 2)
        return true;
    bool centralFileEmpty = false;
    for (int f = 2; f <= 5; ++f)
        centralFileEmpty |= !(s.all & (FileA << f));
    const bool blackFaced = !(black & ~fillNorth(white >> 8));
    const bool whiteFaced = !(white & ~fillSouth(black << 8));
    return centralFileEmpty && blackFaced && whiteFaced;
}

void scoreColour(const Position& pos, const PawnSets& s, int us, PawnEntry& entry, PawnTerms& t)
{
    const int them = 1 - us;
    const Bitboard own = s.pawns[us], enemy = s.pawns[them];
    const Bitboard ownAttacks = s.attacks[us], enemyAttacks = s.attacks[them];
    const int ourKing = pos.kingSquare(us), theirKing = pos.kingSquare(them);
    ScorePair* term = t.term[us];

    const Bitboard ownFiles = fileFill(own);
    const Bitboard beside = own & sideways(own);
    const Bitboard defended = own & ownAttacks;
    const Bitboard frontmost = own & ~behindOf(us, own);
    const Bitboard frontDoubled = frontmost & fileFill(own & behindOf(us, own));
    const Bitboard isolated = own & ~sideways(ownFiles);
    const Bitboard halfOpen = ~fileFill(enemy);
    const Bitboard clearPath = ~behindOf(us, s.all) & ~enemy;
    const Bitboard enemySpan = pawnAttacks(them, fillAhead(them, enemy));
    const Bitboard passed = own & clearPath & ~enemySpan;

    // Doubled pawns.
    term[DoubledTerm] = pairAdd(pairTimes(makePair(-42, -65), popCount(own) - popCount(ownFiles & Rank1)),
                                times(-36, -50, frontDoubled & ~ownAttacks));

    // Squares the pawns attack.
    term[PawnAttackTerm] = pairAdd(times(6, 8, ownAttacks & ~CentreBlock), times(9, 11, ownAttacks & CentreBlock));

    // Isolated pawns by file kind, and the extra of the front pawn of a doubled file.
    const Bitboard isoFront = isolated & frontDoubled;
    term[IsolatedTerm] = pairAdd(pairAdd(times(-31, -26, isolated & EdgeFiles & ~halfOpen),
                                         times(-75, -87, isolated & EdgeFiles & halfOpen)),
                                 pairAdd(times(-34, -40, isolated & ~EdgeFiles & ~halfOpen),
                                         times(-121, -136, isolated & ~EdgeFiles & halfOpen)));
    term[IsolatedTerm] = pairAdd(term[IsolatedTerm],
                                 pairAdd(pairAdd(times(-10, -5, isoFront & EdgeFiles & ~halfOpen),
                                                 times(-18, -42, isoFront & EdgeFiles & halfOpen)),
                                         pairAdd(times(-14, -8, isoFront & ~EdgeFiles & ~halfOpen),
                                                 times(-24, -47, isoFront & ~EdgeFiles & halfOpen))));

    // Defended pawns and pawns side by side.
    term[SupportTerm] = pairAdd(times(48, 25, defended), times(22, 22, beside));

    // Edge duo in our half on a half-open file.
    Bitboard ownHalf = 0;
    for (int r = 0; r < 4; ++r)
        ownHalf |= relativeRankSet(us, r);
    for (Bitboard b = beside & EdgeFiles & ownHalf & halfOpen; b; b &= b - 1) {
        const Bitboard pawn = b & (0 - b);
        term[EdgeDuoTerm] = pairAdd(term[EdgeDuoTerm], makePair(-1, -25));
        if (!(enemy & forward(us, forward(us, sideways(pawn)))))
            term[EdgeDuoTerm] = pairAdd(term[EdgeDuoTerm], makePair(-1, -25));
    }

    // Backward pawns, scored by their stop squares.
    const Bitboard supported = defended | (beside & ~frontDoubled);
    const Bitboard backwardPawns = own & ~isolated & ~aheadOf(us, sideways(own)) & ~supported;
    const Bitboard stops = forward(us, backwardPawns);
    const Bitboard stopsHit = stops & (s.all | enemyAttacks);
    term[BackwardTerm] = pairAdd(pairAdd(times(-26, -25, stopsHit & EdgeFiles), times(-30, -32, stopsHit & ~EdgeFiles)),
                                 times(-55, -86, stops & enemyAttacks & clearPath));

    // Second-rank pawns whose step is attacked.
    term[SecondRankTerm] = times(-11, -12, own & relativeRankSet(us, 1) & backward(us, enemyAttacks));

    // Passed pawns, in ascending square order.
    ScorePair passedSum = 0;
    int count = 0;
    for (Bitboard b = passed; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        if (squareBit[sq] & (beside | defended))
            passedSum = pairAdd(passedSum, supportedPasser[us][sq]);
        entry.passedSquares[us][count++] = static_cast<std::uint8_t>(sq);
        passedSum = pairAdd(passedSum, makePair(0, passerFileTerm[fileOf(sq)]));
        const int r = relativeRank(us, sq);
        if (r >= 3) {
            const int front = squareAhead(us, sq);
            passedSum = pairAdd(passedSum, pairAdd(passerOwnKing[r - 1][chebyshev(front, ourKing)],
                                                   passerEnemyKing[r - 1][chebyshev(front, theirKing)]));
            const int promotion = fileOf(sq) + (us == White ? 56 : 0);
            if (chebyshev(ourKing, promotion) <= 1)
                passedSum = pairAdd(passedSum, makePair(0, 129));
            if (chebyshev(theirKing, promotion) <= 1)
                t.term[them][PassedTerm] = pairAdd(t.term[them][PassedTerm], makePair(0, 129));
        }
    }
    if (count >= 2)
        passedSum = pairAdd(passedSum, makePair(33, 128));
    term[PassedTerm] = pairAdd(term[PassedTerm], passedSum);

    // Candidates: more helpers than sentries.
    for (Bitboard b = frontmost & (beside | defended) & clearPath & ~passed; b; b &= b - 1) {
        const int sq = lowestSquare(b);
        const Bitboard pawn = squareBit[sq];
        Bitboard helperFiles = 0;
        for (Bitboard side : {east(pawn), west(pawn)})
            if (side && !(enemy & side))
                helperFiles |= fileFill(side);
        const int helpers = popCount(frontmost & adjacentFilesUpToRank[us][sq] & helperFiles);
        const int sentries = popCount(enemy & aheadOf(us, sideways(pawn)));
        if (sentries > helpers)
            continue;
        term[CandidateTerm] = pairAdd(term[CandidateTerm], candidateValue[us][sq]);
        const int r = relativeRank(us, sq);
        if (r >= 3) {
            const int front = squareAhead(us, sq);
            term[CandidateTerm] = pairAdd(term[CandidateTerm], pairAdd(candidateOwnKing[r - 1][chebyshev(front, ourKing)],
                                                                       candidateEnemyKing[r - 1][chebyshev(front, theirKing)]));
        }
    }

    // Shelter and storm; the g-file alternative while the king-side castling right is kept.
    const int excluded = squareAhead(us, ourKing);
    const bool excludedOnBoard = excluded >= 0 && excluded < 64;
    ScorePair shelter = shelterSum(s, us, ourKing, excludedOnBoard ? excluded : ourKing);
    const int kingSideRight = us == White ? 1 : 4;
    if (!(pos.castleLost & kingSideRight)) {
        const ScorePair alternative = shelterSum(s, us, us == White ? 6 : 62, excludedOnBoard ? excluded : ourKing);
        if (mgOf(alternative) > mgOf(shelter))
            shelter = alternative;
    }
    const Bitboard zone = threeFileMask[ourKing];
    entry.shelterIndex[us] = static_cast<std::int16_t>(
        mgOf(shelter) / 220 - 2 * popCount(enemy & zone & relativeRankSet(us, 2)) -
        2 * popCount(enemy & zone & relativeRankSet(us, 3)) - popCount(enemy & zone & relativeRankSet(us, 4)));
    term[ShelterTerm] = shelter;

    // The king on its first rank behind a full wall; an enemy pawn behind the king.
    const Bitboard king = squareBit[ourKing];
    const Bitboard front = forward(us, king | sideways(king));
    if (relativeRank(us, ourKing) == 0 && (front & own) == front)
        term[KingRankTerm] = pairAdd(term[KingRankTerm], makePair(-63, -173));
    if (backward(us, king) & enemy)
        term[KingRankTerm] = pairAdd(term[KingRankTerm], makePair(0, 27));

    entry.fileSpan[us] = static_cast<std::uint8_t>(fileSpanOfMask[fileMaskOf(own)]);
}

} // namespace

ScorePair PawnTerms::total(int colour) const
{
    ScorePair sum = 0;
    for (ScorePair p : term[colour])
        sum = pairAdd(sum, p);
    return sum;
}

void computePawnEntry(const Position& pos, PawnEntry& entry, PawnTerms* terms)
{
    PawnTerms local;
    PawnTerms& t = terms ? *terms : local;
    t = PawnTerms{};
    entry = PawnEntry{};
    entry.key = pos.pawnKingKey;

    PawnSets s;
    for (int c = 0; c < 2; ++c) {
        s.pawns[c] = pos.bb[c][Pawn];
        s.attacks[c] = pawnAttacks(c, s.pawns[c]);
    }
    s.all = s.pawns[White] | s.pawns[Black];

    // Levers: pawns in the enemy half that an enemy pawn attacks.
    t.term[White][LeverTerm] = times(89, 78, s.pawns[White] & (relativeRankSet(White, 4) | relativeRankSet(White, 5)) & s.attacks[Black]);
    t.term[Black][LeverTerm] = times(89, 78, s.pawns[Black] & (relativeRankSet(Black, 4) | relativeRankSet(Black, 5)) & s.attacks[White]);

    // Kings far from the pawn mass, end game only.
    const int n = popCount(s.all);
    if (n > 0) {
        int fileSum = 0;
        for (Bitboard b = s.all; b; b &= b - 1)
            fileSum += fileOf(lowestSquare(b));
        const int centre = fileSum / n;
        for (int c = 0; c < 2; ++c)
            t.term[c][PawnMassTerm] = makePair(0, -pawnMassDistance[n][std::abs(centre - fileOf(pos.kingSquare(c)))]);
    }

    scoreColour(pos, s, White, entry, t);
    scoreColour(pos, s, Black, entry, t);

    // Contempt, White only: many pawns, and pawns that face each other.
    const int draw = drawValue[White];
    int contempt = 0;
    if (options.contempt > 0 && n > 14)
        contempt -= draw;
    const int facing = popCount(s.pawns[Black] & (s.pawns[White] << 8));
    if (facing > 1)
        contempt -= (facing - 1) * draw;
    t.term[White][ContemptTerm] = makePair(contempt, 0);

    entry.locked = lockedStructure(s) ? 1 : 0;
    entry.pawnScore = pairSubtract(t.total(White), t.total(Black));
}

ScorePair evaluatePawns(const Position& pos, PawnEntry*& entry)
{
    static thread_local PawnEntry spare;
    entry = pos.pawnHashTable ? &pos.pawnHashTable[pos.pawnKingKey & pawnHashMask] : &spare;
    if (entry->key != pos.pawnKingKey || !pos.pawnHashTable)
        computePawnEntry(pos, *entry);
    return entry->pawnScore;
}

} // namespace velsun
