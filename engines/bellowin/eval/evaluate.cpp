#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "eval/endgame.h"
#include "search/tables.h"
#include "uci/options.h"

namespace bellowin {

namespace {

// Positional values by type (king, pawn, knight, bishop, rook, queen), phase, row 0..7
// (row 0 = the opponent's back rank) and column (files d/e, c/f, b/g, a/h).
const int kPositional[6][2][8][4] = {
    {{{-70, -60, -50, -50}, {-60, -50, -40, -40}, {-50, -40, -30, -30}, {-40, -30, -20, -20},
      {-30, -20, -20, -20}, {-20, -10, -10, -10}, {-10, -5, 10, 10}, {0, 15, 30, 20}},
     {{-10, -15, -20, -25}, {0, -5, -15, -20}, {10, 0, -5, -15}, {20, 10, 0, -10},
      {20, 10, 0, -10}, {10, 0, -5, -15}, {0, -5, -15, -20}, {-10, -15, -20, -25}}},
    {{{0, -4, -7, -10}, {0, -4, -7, -10}, {0, -4, -7, -10}, {10, -4, -7, -10},
      {5, -4, -7, -10}, {0, -4, -7, -10}, {0, -4, -7, -10}, {0, 0, 0, 0}},
     {{0}}},
    {{{-10, -15, -30, -40}, {5, 0, -10, -20}, {20, 15, 10, -5}, {20, 15, 5, 0},
      {15, 10, 0, -10}, {5, 0, -10, -20}, {-10, -15, -20, -30}, {-20, -25, -30, -40}},
     {{-15, -20, -30, -40}, {-5, -10, -20, -30}, {5, 0, -10, -20}, {10, 5, -5, -15},
      {10, 5, -5, -15}, {5, 0, -10, -20}, {-5, -10, -20, -30}, {-15, -20, -30, -40}}},
    {{{-4, -6, -8, -8}, {0, -2, 0, -8}, {2, 4, -2, -6}, {8, 2, 0, -4},
      {8, 2, 0, -4}, {2, 4, -2, -6}, {0, -2, 0, -8}, {-14, -16, -18, -18}},
     {{-6, -9, -12, -18}, {0, -3, -6, -12}, {3, 0, -3, -9}, {6, 3, 0, -6},
      {6, 3, 0, -6}, {3, 0, -3, -9}, {0, -3, -6, -12}, {-6, -9, -12, -18}}},
    {{{3, 0, -3, -6}, {3, 0, -3, -6}, {3, 0, -3, -6}, {3, 0, -3, -6},
      {3, 0, -3, -6}, {3, 0, -3, -6}, {3, 0, -3, -6}, {3, 0, -3, -6}},
     {{0}}},
    {{{0}, {0}, {0}, {0}, {0}, {0}, {0}, {-5, -5, -5, -5}},
     {{-8, -12, -16, -24}, {0, -4, -8, -16}, {4, 0, -4, -12}, {8, 4, 0, -8},
      {8, 4, 0, -8}, {4, 0, -4, -12}, {0, -4, -8, -16}, {-8, -12, -16, -24}}},
};

const int kPhaseWeight[7] = {0, 0, 0, 1, 1, 2, 4};

EvalScales scales{256, 256, 256, 256};
int mobility[2][18];  // by colour, by square code
int shelterValue[2][18];
bool fixedTablesBuilt = false;

struct KingRelation {
    std::uint8_t code;   // 0 none, 42 close, 39 queen with a bishop line only, 1..8 a ray
    std::int8_t step;    // ray step
    std::int16_t target; // target square minus piece square
};
// By (piece square - king square) + 120 and type (pawn by colour: 0 Black pawn, 1 White pawn).
KingRelation relation[240][8];
int attackWeight[2][7];  // [0] code 42, [1] code 41, by type
const int kAttackScale[8] = {0, 0, 128, 192, 225, 240, 248, 253};

int rel(int colour, int rank) { return colour == kWhite ? rank : 7 - rank; }
int forward(int colour) { return colour == kWhite ? 16 : -16; }

}  // namespace

const EvalScales& evalScales() { return scales; }

void buildEvaluationTables(const EngineSettings& s) {
    const int weights[7][2] = {{100, 100},
                               {100, 100},
                               {s.pawnMid, s.pawnEnd},
                               {s.knightMid, s.knightEnd},
                               {s.bishopMid, s.bishopEnd},
                               {s.rookMid, s.rookEnd},
                               {s.queenMid, s.queenEnd}};
    for (int colour = 0; colour < 2; ++colour)
        for (int type = kKing; type <= kQueen; ++type)
            for (int sq = 0; sq < 64; ++sq) {
                const int file = sq & 7, rank = sq >> 3;
                const int row = colour == kWhite ? 7 - rank : rank;
                const int column = file <= 3 ? 3 - file : file - 4;
                const int value = type == kKing ? 0 : kPieceValue[type];
                for (int phase = 0; phase < 2; ++phase) {
                    int positional = kPositional[type - 1][phase][row][column];
                    if (type == kKnight) positional = positional * 75 / 100;
                    int v = positional + value * weights[type][phase] / 100;
                    if (colour == kBlack) v = -v;
                    (phase == 0 ? pieceSquareMiddle : pieceSquareEnd)[colour * 6 + type - 1][sq] = v;
                }
            }
    scales = {s.pieceActivity * 256 / 100, s.kingSafety * 256 / 100, s.pawnStructure * 256 / 100,
              s.passedPawns * 256 / 100};
    if (!fixedTablesBuilt) {
        fixedTablesBuilt = true;
        for (int colour = 0; colour < 2; ++colour)
            for (int code = 0; code < 18; ++code) {
                int m = 0, sh = 0;
                if (code == kEmpty) m = 1;
                else if (code < 16 && typeOf(code) >= kKing && typeOf(code) <= kQueen) {
                    m = colourOf(code) != colour ? 1 : 0;
                    sh = (colourOf(code) == colour && typeOf(code) == kPawn) ? 25 : 0;
                }
                mobility[colour][code] = m;
                shelterValue[colour][code] = sh;
            }
        resizePawnTable(1);
    }
}

void buildKingAttackTables() {
    // Geometry on an unbounded board: a difference is a file and rank offset.
    auto dist = [](int df, int dr) { return std::max(std::abs(df), std::abs(dr)); };
    const int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int bishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (auto& row : relation)
        for (auto& r : row) r = {0, 0, 0};
    for (int df = -7; df <= 7; ++df)
        for (int dr = -7; dr <= 7; ++dr) {
            const int diff = dr * 16 + df;  // piece - king
            KingRelation* out = relation[diff + 120];
            // Pawns and knights: a step lands on or next to the king.
            auto stepsReach = [&](const int (*steps)[2], int n) {
                for (int i = 0; i < n; ++i)
                    if (dist(df + steps[i][0], dr + steps[i][1]) <= 1) return true;
                return false;
            };
            const int blackPawn[2][2] = {{1, -1}, {-1, -1}};
            const int whitePawn[2][2] = {{1, 1}, {-1, 1}};
            const int knight[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
            if (stepsReach(blackPawn, 2)) out[0].code = 42;
            if (stepsReach(whitePawn, 2)) out[1].code = 42;
            if (stepsReach(knight, 8)) out[kKnight].code = 42;
            auto slider = [&](const int (*steps)[2], int base) {
                KingRelation best{0, 0, 0};
                int bestDistance = 99;
                for (int i = 0; i < 4; ++i) {
                    const int sx = steps[i][0], sy = steps[i][1];
                    int f = df + sx, r = dr + sy, n = 1, d = dist(f, r);
                    while (d > 1) {
                        const int nd = dist(f + sx, r + sy);
                        if (nd >= d) break;
                        f += sx;
                        r += sy;
                        ++n;
                        d = nd;
                    }
                    if (d < bestDistance) {
                        bestDistance = d;
                        const int step = steps[i][1] * 16 + steps[i][0];
                        best = {static_cast<std::uint8_t>(n <= 1 ? 42 : base + i), static_cast<std::int8_t>(step),
                                static_cast<std::int16_t>(n * step)};
                    }
                }
                if (bestDistance > 1) best = {0, 0, 0};
                return best;
            };
            out[kRook] = slider(rookSteps, 1);
            out[kBishop] = slider(bishopSteps, 5);
            const KingRelation& r = out[kRook];
            const KingRelation& b = out[kBishop];
            if (r.code == 42 || b.code == 42) out[kQueen] = {42, 0, 0};
            else if (r.code) out[kQueen] = r;
            else if (b.code) out[kQueen] = {39, b.step, b.target};
        }
    for (int type = kPawn; type <= kQueen; ++type) {
        attackWeight[0][type] = kPieceValue[type] * 100 * 80 / 97500;
        attackWeight[1][type] = kPieceValue[type] * 75 * 80 / 97500;
    }
}

MaterialRecord buildMaterialRecord(const Board& b) {
    MaterialRecord m{};
    int phase = 0, pieces[2] = {0, 0};
    bool heavyOrPawn = false;
    int total = 0;
    for (int colour = 0; colour < 2; ++colour) {
        const PieceNode* head = colourHead(b, colour);
        for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour) {
            const int type = typeOf(b.squares[n->square]);
            m.material[colour] += kPieceValue[type];
            phase += kPhaseWeight[type];
            if (type >= kKnight) ++pieces[colour];
            if (type == kPawn || type == kRook || type == kQueen) heavyOrPawn = true;
            ++total;
        }
    }
    m.phase = static_cast<std::int16_t>(std::min(24, phase) * 256 / 24);
    for (int colour = 0; colour < 2; ++colour) {
        const int other = colour ^ 1;
        std::uint8_t f = 0;
        if (pieces[colour] >= 1) f |= kFlagHasPiece;
        if (pieces[colour] <= 1) f |= kFlagFewPieces;
        if (b.counts[other * 8 + kQueen] == 0 || pieces[other] <= 1) f |= kFlagNoAttackers;
        m.flags[colour] = f;
    }
    const std::uint8_t scale = (!heavyOrPawn && total <= 3) ? 0 : 16;
    m.scale[0] = m.scale[1] = scale;
    m.evaluator = static_cast<std::uint8_t>(findEndgameEvaluator(computeKeys(b).material));
    return m;
}

MaterialRecord materialRecord(const PositionKeys& keys, const Board& board) { return probeMaterial(keys, board); }

PawnRecord evaluatePawnStructure(const Board& b) {
    PawnRecord p{};
    int filesWith[2] = {0, 0};
    for (int colour = 0; colour < 2; ++colour) {
        const PieceNode* head = kindHead(b, colour * 8 + kPawn);
        for (const PieceNode* n = head->nextKind; n != head; n = n->nextKind) filesWith[colour] |= 1 << fileOf(n->square);
    }
    for (int colour = 0; colour < 2; ++colour) {
        const int fwd = forward(colour);
        const int own = colour * 8 + kPawn, enemy = (colour ^ 1) * 8 + kPawn;
        const PieceNode* head = kindHead(b, own);
        for (const PieceNode* n = head->nextKind; n != head; n = n->nextKind) {
            const int sq = n->square, file = fileOf(sq);
            bool isolated = true, doubled = false, passed = true, ownBehindOnly = true, enemyAheadOwnFile = false;
            // Scan every square of the neighbouring and own files.
            for (int df = -1; df <= 1; ++df) {
                const int f = file + df;
                if (f < 0 || f > 7) continue;
                for (int r = 0; r < 8; ++r) {
                    const int s = makeSquare(f, r);
                    if (s == sq) continue;
                    const bool ahead = colour == kWhite ? r > rankOf(sq) : r < rankOf(sq);
                    const int code = b.squares[s];
                    if (code == own) {
                        if (df != 0) {
                            isolated = false;
                            if (!ahead) ownBehindOnly = false;
                        } else if (ahead) {
                            doubled = true;
                        }
                    } else if (code == enemy && ahead) {
                        passed = false;
                        if (df == 0) enemyAheadOwnFile = true;
                    }
                }
            }
            int mid = 0, end = 0;
            if (isolated) mid -= 5, end -= 10;
            if (doubled) mid -= 5, end -= 20;
            if (passed) p.passed |= std::uint64_t{1} << toSquare64(sq);
            if (!isolated && !doubled && ownBehindOnly) {
                const int front = sq + fwd;
                const bool besideFront = b.squares[front - 1] == enemy || b.squares[front + 1] == enemy;
                const bool attacked = b.squares[front + fwd - 1] == enemy || b.squares[front + fwd + 1] == enemy;
                if (!besideFront && attacked) {
                    mid -= enemyAheadOwnFile ? 5 : 15;
                    end -= 20;
                }
            }
            p.middle[colour] = static_cast<std::int16_t>(p.middle[colour] + mid);
            p.end[colour] = static_cast<std::int16_t>(p.end[colour] + end);
        }
        p.emptyFiles[colour] = static_cast<std::uint8_t>(~filesWith[colour] & 0xff);
    }
    return p;
}

namespace {

// Passed-pawn terms from White's view.
void passedPawns(const Board& b, const PawnRecord& pawns, int& middle, int& end) {
    static const int kMiddle[8] = {0, 0, 5, 10, 15, 25, 40, 65};
    static const int kEnd[8] = {0, 0, 10, 15, 25, 40, 65, 125};
    int mid[2] = {0, 0}, en[2] = {0, 0};
    bool unstoppable[2] = {false, false};
    for (int sq64 = 0; sq64 < 64; ++sq64) {
        if (!(pawns.passed >> sq64 & 1)) continue;
        const int sq = fromSquare64(sq64);
        const int code = b.squares[sq];
        if (typeOf(code) != kPawn || code >= 16) continue;
        const int colour = colourOf(code), other = colour ^ 1, fwd = forward(colour);
        const int r = rel(colour, rankOf(sq));
        const int front = sq + fwd;
        mid[colour] += kMiddle[r];
        const int e = kEnd[r];
        int v = e + distance(kingSquare(b, other), front) - 3 * distance(kingSquare(b, colour), front);
        const int ownPawn = colour * 8 + kPawn;
        if (b.squares[sq - fwd - 1] == ownPawn || b.squares[sq - fwd + 1] == ownPawn) v += e / 16;
        if (b.squares[front] == kEmpty) v += e / 8;
        en[colour] += v;
        const int otherPieces = b.counts[other * 8] - b.counts[other * 8 + kPawn] - 1;
        if (otherPieces == 0) {
            const int promotion = makeSquare(fileOf(sq), colour == kWhite ? 7 : 0);
            int d = distance(sq, promotion) - distance(kingSquare(b, other), promotion) + (b.side != colour ? 1 : 0);
            int moves = 7 - r;
            if (d < 0)
                for (int s = front; s != promotion + fwd; s += fwd)
                    if (b.squares[s] != kEmpty) ++d, ++moves;
            if (d < 0) unstoppable[colour] = true;
            (void)moves;
        }
    }
    if (unstoppable[kWhite] != unstoppable[kBlack]) en[unstoppable[kWhite] ? kWhite : kBlack] += 600;
    middle += mid[kWhite] - mid[kBlack];
    end += en[kWhite] - en[kBlack];
}

// Empty squares along a ray, plus one for an enemy piece ending it.
int rayCount(const Board& b, int colour, int sq, int step) {
    int n = 0;
    int s = sq + step;
    for (; b.squares[s] == kEmpty; s += step) ++n;
    return n + (b.squares[s] < 16 && colourOf(b.squares[s]) != colour ? 1 : 0);
}

void activity(const Board& b, int& middle, int& end) {
    int mid[2] = {0, 0}, en[2] = {0, 0};
    for (int colour = 0; colour < 2; ++colour) {
        const int other = colour ^ 1;
        const int enemyKingRank = rel(colour, rankOf(kingSquare(b, other)));
        const PieceNode* head = colourHead(b, colour);
        int bishops = 0;
        for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour) {
            const int sq = n->square, code = b.squares[sq], type = typeOf(code);
            const int r = rel(colour, rankOf(sq));
            switch (type) {
                case kKnight: {
                    const StepList& steps = stepsOf(code);
                    int m = -3;
                    for (int i = 0; i < steps.count; ++i) m += mobility[colour][b.squares[sq + steps.steps[i]]];
                    mid[colour] += 4 * m;
                    en[colour] += 4 * m;
                    break;
                }
                case kBishop: {
                    ++bishops;
                    int m = -4;
                    for (int step : {15, 17, -15, -17}) m += rayCount(b, colour, sq, step);
                    mid[colour] += 4 * m;
                    en[colour] += 4 * m;
                    static const int trapped[4][2][2] = {{{0, 6}, {1, 5}}, {{7, 6}, {6, 5}}, {{1, 7}, {2, 6}},
                                                         {{6, 7}, {5, 6}}};  // bishop (file, rank), pawn
                    const int enemyPawn = other * 8 + kPawn;
                    for (const auto& t : trapped) {
                        const int bRank = colour == kWhite ? t[0][1] : 7 - t[0][1];
                        const int pRank = colour == kWhite ? t[1][1] : 7 - t[1][1];
                        if (sq == makeSquare(t[0][0], bRank) && b.squares[makeSquare(t[1][0], pRank)] == enemyPawn) {
                            mid[colour] -= 100;
                            en[colour] -= 100;
                        }
                    }
                    break;
                }
                case kRook: {
                    int m = -5;
                    for (int step : {1, -1, 16, -16}) m += rayCount(b, colour, sq, step);
                    mid[colour] += 2 * m;
                    en[colour] += 3 * m;
                    if (r == 6 && enemyKingRank == 7) mid[colour] += 20, en[colour] += 40;
                    bool ownPawn = false;
                    for (int rr = 0; rr < 8 && !ownPawn; ++rr)
                        ownPawn = b.squares[makeSquare(fileOf(sq), rr)] == colour * 8 + kPawn;
                    if (!ownPawn) mid[colour] += 8, en[colour] += 16;
                    break;
                }
                case kQueen:
                    if (r == 6 && enemyKingRank == 7) mid[colour] += 10, en[colour] += 20;
                    break;
                default:
                    break;
            }
        }
        if (bishops >= 2) mid[colour] += 50, en[colour] += 50;
    }
    mid[b.side] += 16;
    en[b.side] += 8;
    middle += mid[kWhite] - mid[kBlack];
    end += en[kWhite] - en[kBlack];
}

int shelterAt(const Board& b, int colour, int sq) {
    if (rel(colour, rankOf(sq)) > 5) return 0;
    const int fwd = forward(colour);
    int near = 0, far = 0;
    for (int df = -1; df <= 1; ++df) {
        near += shelterValue[colour][b.squares[sq + fwd + df]];
        const int two = sq + 2 * fwd + df;
        if (two >= 0 && two < 192) far += shelterValue[colour][b.squares[two]];
    }
    return near + far / 2;
}

int shelter(const Board& b, int colour) {
    const int king = kingSquare(b, colour);
    const int base = colour == kWhite ? 36 : 148;
    const int here = shelterAt(b, colour, king);
    const int shortBit = colour == kWhite ? kWhiteShort : kBlackShort;
    const int longBit = colour == kWhite ? kWhiteLong : kBlackLong;
    const int s = (b.castling & shortBit) ? shelterAt(b, colour, base + 6) : here;
    const int l = (b.castling & longBit) ? shelterAt(b, colour, base + 1) : here;
    return (here + std::max(s, l)) / 2;
}

// Code reached along a ray towards the king: 42, 41 or 0.
int rayAttack(const Board& b, int colour, int sq, const KingRelation& r, int king) {
    if (r.code == 0) return 0;
    if (r.code >= 40) return r.code;
    const int target = sq + r.target;
    int reached = sq;
    bool offBoard = false;
    for (int s = sq + r.step;; s += r.step) {
        if (s < 0 || s >= 192 || b.squares[s] == kOffBoard) {
            offBoard = true;
            break;
        }
        const int code = b.squares[s];
        if (code == kEmpty) {
            reached = s;
            if (s == target) break;
            continue;
        }
        if (colourOf(code) != colour) reached = s;
        break;
    }
    const int d = distance(reached, king);
    if (d <= 1) return 42;
    if (d == 2 && !offBoard) return 41;
    return 0;
}

int attackOn(const Board& b, int colour) {
    const int king = kingSquare(b, colour ^ 1);
    int sum = 0, count = 0;
    const PieceNode* head = colourHead(b, colour);
    for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour) {
        const int sq = n->square, code = b.squares[sq], type = typeOf(code);
        if (type == kKing) continue;
        const KingRelation* rels = relation[sq - king + 120];
        int c = 0;
        if (type == kPawn) c = rels[colour].code;
        else if (type == kKnight) c = rels[kKnight].code;
        else if (type == kQueen) {
            if (rels[kQueen].code == 42) c = 42;
            else if (rels[kQueen].code) c = std::max(rayAttack(b, colour, sq, rels[kRook], king),
                                                     rayAttack(b, colour, sq, rels[kBishop], king));
        } else c = rayAttack(b, colour, sq, rels[type], king);
        if (c == 42) sum += attackWeight[0][type], ++count;
        else if (c == 41) sum += attackWeight[1][type], ++count;
    }
    return sum * kAttackScale[std::min(count, 7)] / 256;
}

void kingSafety(const Board& b, const MaterialRecord& m, int& middle, int& end) {
    int attack[2] = {0, 0}, shelterOf[2] = {0, 0};
    for (int colour = 0; colour < 2; ++colour) {
        if (!(m.flags[colour] & kFlagNoAttackers)) shelterOf[colour] = shelter(b, colour);
        if (!(m.flags[colour ^ 1] & kFlagNoAttackers)) attack[colour] = attackOn(b, colour);
    }
    int weighted[2];
    for (int colour = 0; colour < 2; ++colour) {
        const int enemyAttack = attack[colour ^ 1];
        weighted[colour] = enemyAttack == 0 ? shelterOf[colour] / 4
                           : enemyAttack <= 40 ? shelterOf[colour] / 2
                                               : shelterOf[colour];
    }
    middle += (attack[kWhite] + weighted[kWhite] - attack[kBlack] - weighted[kBlack]) * scales.safety / 256;
    end += scales.safety * ((attack[kWhite] - attack[kBlack]) / 4) / 256;
}

}  // namespace

void addGeneralTerms(const PositionKeys& keys, const Board& b, const MaterialRecord& m, int& middle, int& end) {
    const PawnRecord pawns = probePawns(keys, b);
    middle += (pawns.middle[kWhite] - pawns.middle[kBlack]) * scales.structure / 256;
    end += (pawns.end[kWhite] - pawns.end[kBlack]) * scales.structure / 256;
    if (pawns.passed) {
        int pm = 0, pe = 0;
        passedPawns(b, pawns, pm, pe);
        middle += pm * scales.passed / 256;
        end += pe * scales.passed / 256;
    }
    int am = 0, ae = 0;
    activity(b, am, ae);
    middle += am * scales.activity / 256;
    end += ae * scales.activity / 256;
    kingSafety(b, m, middle, end);
}

int evaluateKeys(const PositionKeys& keys, const Board& b, EvalOutput* output) {
    const MaterialRecord m = probeMaterial(keys, b);
    int middle = 0, end = 0;
    if (m.evaluator) {
        endgameEvaluator(m.evaluator)(keys, b, m, middle, end);
    } else {
        middle = keys.middlegame;
        end = keys.endgame;
        addGeneralTerms(keys, b, m, middle, end);
    }
    int score = (m.phase * middle + (256 - m.phase) * end) / 256;
    score = score * (score > 0 ? m.scale[kWhite] : m.scale[kBlack]) / 16;
    if (b.side == kBlack) score = -score;
    if (output) *output = {middle, end, score};
    return score;
}

int evaluate(const Board& board) {
    const PositionKeys keys = computeKeys(board);
    return evaluateKeys(keys, board);
}

}  // namespace bellowin
