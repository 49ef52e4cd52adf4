#include "eval/piece_tables.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <mutex>

#include "board/game_record.h"
#include "search/search_tables.h"
#include "eval/lookup_tables.h"
#include "eval/material_table.h"
#include "eval/square_tables.h"

namespace tarno {

std::int32_t PieceUnitValue[13];
std::int32_t PieceMaterial[13];
std::int32_t PieceMaterialAbs[13];
std::int32_t PieceMarginValue[13];
PieceWord PieceFlags[13];
std::uint32_t SliderAttackBit[13];
std::uint32_t AttackSetBit[13];
std::int32_t ExchangeUnit[13];
std::uint32_t MaterialSignatureBit[13][16];
std::uint8_t InsufficientMinors[8];
std::uint8_t TrailingZeroCount[256];
std::uint32_t DeltaDirectionBit[64];
std::int32_t KingDistance[256];
std::int32_t MoveDirection[13][256];
std::int32_t AttackDirection[13][256];
std::int32_t KnightVia[2][256];
std::uint16_t ExchangeOutcomeTable[65536];

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
constexpr int kKingSteps[8] = {17, 15, -15, -17, 16, -16, 1, -1};

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsKnightStep(int delta)
{
    return std::find(std::begin(kKnightSteps), std::end(kKnightSteps), delta) != std::end(kKnightSteps);
}

bool IsKingStep(int delta)
{
    return std::find(std::begin(kKingSteps), std::end(kKingSteps), delta) != std::end(kKingSteps);
}

// Attackers of one side decoded from its summary byte.
struct AttackerSet {
    int pawns, minors, rooks, queens, kings;

    explicit AttackerSet(std::uint32_t b)
        : pawns((b >> 5) & 3), minors(b & 3), rooks((b >> 3) & 3), queens((b >> 2) & 1), kings((b >> 7) & 1)
    {
    }
    bool Empty() const { return pawns + minors + rooks + queens + kings == 0; }
    // Takes the cheapest attacker out of the set and answers its exchange value.
    int PopCheapest()
    {
        if (pawns) { --pawns; return 1; }
        if (minors) { --minors; return 3; }
        if (rooks) { --rooks; return 5; }
        if (queens) { --queens; return 9; }
        --kings;
        return 15;
    }
};

void FillProcessTables()
{
    InitPieceTables();
    InitDirectionTables();
    InitExchangeTable();
    BuildSquareTables();
    BuildLookupTables();
    BuildMaterialTable();
}

} // namespace

void InitPieceTables()
{
    static const int unit[7] = {0, 1, 3, 3, 5, 9, 100};
    static const int value[7] = {0, 200, 650, 650, 1000, 1950, 20000};
    static const int margin[7] = {300, 400, 750, 750, 1100, 2150, 20100};
    static const std::uint32_t slider[7] = {0, 0, 0, 1, 8, 4, 0};
    for (int code = 0; code <= 12; ++code) {
        int kind = (code + 1) / 2; // 0 empty, 1 pawn .. 6 king
        bool white = IsWhiteCode(code);
        PieceUnitValue[code] = unit[kind];
        PieceMaterialAbs[code] = value[kind];
        PieceMaterial[code] = white ? value[kind] : -value[kind];
        PieceMarginValue[code] = margin[kind];
        if (code == 0) {
            PieceFlags[code] = 0;
            SliderAttackBit[code] = 0;
        } else {
            int k = kind - 1;
            PieceFlags[code] = static_cast<PieceWord>(code) |
                               (white ? 0x50u | (0x100u << k) : 0xa0u | (0x4000u << k));
            SliderAttackBit[code] = white ? slider[kind] : slider[kind] << 8;
        }
    }
    for (auto& row : MaterialSignatureBit)
        std::fill(std::begin(row), std::end(row), 0u);
    for (int n = 1; n <= 15; ++n) {
        MaterialSignatureBit[kWhitePawn][n] = 0x100;
        MaterialSignatureBit[kBlackPawn][n] = 0x1000000;
    }
    for (int n = 1; n <= 3; ++n) {
        MaterialSignatureBit[kWhiteKnight][n] = 1;
        MaterialSignatureBit[kBlackKnight][n] = 0x10000;
        MaterialSignatureBit[kWhiteBishop][n] = 4;
        MaterialSignatureBit[kBlackBishop][n] = 0x40000;
        MaterialSignatureBit[kWhiteRook][n] = 0x10;
        MaterialSignatureBit[kBlackRook][n] = 0x100000;
    }
    MaterialSignatureBit[kWhiteQueen][1] = 0x40;
    MaterialSignatureBit[kBlackQueen][1] = 0x400000;

    static const std::uint8_t minors[8] = {1, 1, 1, 0, 1, 0, 0, 0};
    std::copy(std::begin(minors), std::end(minors), InsufficientMinors);

    TrailingZeroCount[0] = 8;
    for (int i = 1; i < 256; ++i) {
        int n = 0;
        while (((i >> n) & 1) == 0)
            ++n;
        TrailingZeroCount[i] = static_cast<std::uint8_t>(n);
    }

    std::fill(std::begin(DeltaDirectionBit), std::end(DeltaDirectionBit), 0u);
    // The opposite of direction d (+17, +15, -15, -17, +16, -16, +1, -1) is 3 - d
    // among the diagonals and d ^ 1 among the orthogonals.
    for (int d = 0; d < 8; ++d) {
        int opposite = d < 4 ? 3 - d : d ^ 1;
        DeltaDirectionBit[kDirectionStep[d] & 63] = 1u << (kRayShift + opposite);
    }
}

void InitDirectionTables()
{
    for (int i = 0; i < 256; ++i) {
        int delta = i - 128;
        int a = std::abs(delta);
        int r = a / 16, f = a % 16;
        if (f >= 8) {
            r += 1;
            f = 16 - f;
        }
        KingDistance[i] = std::max(r, f);
    }

    for (int code = 0; code <= 12; ++code) {
        for (int i = 0; i < 256; ++i) {
            int delta = i - 128;
            int rd = delta > 0 ? (delta + 8) / 16 : (delta - 8) / 16;
            int fd = delta - 16 * rd;
            int step = 16 * Sign(rd) + Sign(fd);
            bool diagonal = std::abs(fd) == std::abs(rd);
            bool straight = fd == 0 || rd == 0;
            int move = kNoDirection, attack = kNoDirection;
            switch ((code + 1) / 2) {
            case 1: // pawns
                if (code == kWhitePawn) {
                    if (delta == 16 || delta == 15 || delta == 17) move = 0;
                    if (delta == 32) move = 16;
                    if (delta == 15 || delta == 17) attack = 0;
                } else {
                    if (delta == -16 || delta == -15 || delta == -17) move = 0;
                    if (delta == -32) move = -16;
                    if (delta == -15 || delta == -17) attack = 0;
                }
                break;
            case 2: // knights
                if (IsKnightStep(delta)) move = attack = 0;
                break;
            case 3: // bishops
                if (diagonal) move = attack = step;
                break;
            case 4: // rooks
                if (straight) move = attack = step;
                break;
            case 5: // queens
                if (diagonal || straight) move = attack = step;
                break;
            case 6: // kings
                if (IsKingStep(delta)) move = attack = 0;
                if (delta == -2) move = -1;
                if (delta == 2) move = 1;
                break;
            default:
                break;
            }
            MoveDirection[code][i] = move;
            AttackDirection[code][i] = attack;
        }
    }

    for (int i = 0; i < 256; ++i) {
        int delta = i - 128;
        KnightVia[0][i] = 0;
        KnightVia[1][i] = 0;
        if (delta == 0)
            continue;
        bool found = false;
        for (int step : kKnightSteps) {
            if (!IsKnightStep(delta - step))
                continue;
            if (!found) {
                KnightVia[0][i] = step;
                found = true;
            } else {
                KnightVia[1][i] = step;
            }
        }
    }
}

int ExchangeOutcome(std::uint32_t firstByte, std::uint32_t secondByte)
{
    if (firstByte == 0)
        return 0;
    AttackerSet first(firstByte), second(secondByte);
    int lower = 0, upper = 15, sum = 0, victim = 15;
    for (;;) {
        sum += victim;
        if (sum <= lower)
            return lower;
        upper = std::min(upper, sum);
        victim = first.PopCheapest();
        if (second.Empty())
            return upper;
        sum -= victim;
        if (sum >= upper)
            return upper;
        lower = std::max(lower, sum);
        victim = second.PopCheapest();
        if (first.Empty())
            return lower;
    }
}

void InitExchangeTable()
{
    static const std::uint32_t weight[7] = {0, 0x20, 1, 1, 8, 4, 0x80};
    static const int unit[7] = {0, 1, 3, 3, 5, 9, 15};
    for (int code = 0; code <= 12; ++code) {
        int kind = (code + 1) / 2;
        AttackSetBit[code] = code == 0 ? 0 : IsWhiteCode(code) ? weight[kind] : weight[kind] << 8;
        ExchangeUnit[code] = unit[kind];
    }
    for (std::uint32_t i = 0; i < 65536; ++i) {
        std::uint32_t white = i & 0xff, black = i >> 8;
        ExchangeOutcomeTable[i] =
            static_cast<std::uint16_t>(ExchangeOutcome(white, black) + 16 * ExchangeOutcome(black, white));
    }
}

bool WhiteCannotWinOutright(AttackWord attack)
{
    return (ExchangeOutcomeTable[attack & 0xffff] & 0xf) != 0xf;
}

bool BlackCannotWinOutright(AttackWord attack)
{
    return (ExchangeOutcomeTable[attack & 0xffff] & 0xfff0) != 0x00f0;
}

void InitEvaluationTables(Board& board)
{
    static std::once_flag once;
    std::call_once(once, FillProcessTables);
    ClearHistoryTable();
    board.eval.whiteOpening = 0;
    board.eval.blackOpening = 0;
    // The game record's adjudication: draw and score adjudication off,
    // move limit 300, score threshold -700. (The history table joins later.)
    if (board.gameRecord != nullptr) {
        StdGame& game = *board.gameRecord;
        game.drawAdjudication = 0;
        game.scoreAdjudication = 0;
        game.moveLimit = 300;
        game.scoreThreshold = -700;
    }
}

} // namespace tarno
