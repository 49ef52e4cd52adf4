#include "board_checker.h"

#include <cstring>
#include <sstream>

#include "board/position_keys.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno::test {

namespace {

constexpr int kKnightSteps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

void AddAttacksFromScratch(const Board& b, int s, int code, std::uint32_t* attacks)
{
    std::uint32_t weight = AttackSetBit[code];
    int kind = (code - 1) / 2;
    if (kind == 0) {
        int forward = IsWhiteCode(code) ? 1 : -1;
        attacks[s + forward * 15] += weight;
        attacks[s + forward * 17] += weight;
        return;
    }
    if (kind == 1 || kind == 5) {
        for (int i = 0; i < 8; ++i)
            attacks[s + (kind == 1 ? kKnightSteps[i] : kDirectionStep[i])] += weight;
        return;
    }
    for (int d = 0; d < 8; ++d) {
        if ((kind == 2 && d >= 4) || (kind == 3 && d < 4))
            continue;
        int t = s;
        do {
            t += kDirectionStep[d];
            attacks[t] += weight + (1u << (16 + d));
        } while (b.codes[t] == kEmpty);
    }
}

} // namespace

std::string CheckBoardInvariants(const Board& b)
{
    std::ostringstream out;
    const PlyState& st = b.Current();
    std::uint32_t attacks[kSquareCount] = {};
    std::uint32_t keyLow = 0, keyHigh = 0, pawnLow = 0, pawnHigh = 0;
    int counts[13] = {};
    int total = 0, material = 0, opening = 0, endgame = 0;
    for (int s = 0; s < kSquareCount; ++s) {
        if (!IsOnBoard(s)) {
            if (b.squares[s] != kOffBoardWord || b.codes[s] != kOffBoard)
                out << "off-board square " << s << " changed\n";
            continue;
        }
        int code = b.codes[s];
        if ((b.squares[s] & 15) != static_cast<std::uint32_t>(code))
            out << "square " << s << ": word and code differ\n";
        if (code == kEmpty) {
            if (b.squares[s] != 0)
                out << "empty square " << s << " holds a word\n";
            continue;
        }
        if ((b.squares[s] & kLow20Bits) != PieceFlags[code])
            out << "square " << s << ": word flags wrong\n";
        int index = static_cast<int>(b.squares[s] >> kIndexShift);
        if (index / 16 != code || index % 16 >= b.pieceCount[code] || b.pieceSquares[index] != s)
            out << "square " << s << ": list index " << index << " wrong\n";
        AddAttacksFromScratch(b, s, code, attacks);
        keyLow ^= SquareKeyLow[s * 13 + code];
        keyHigh ^= SquareKeyHigh[s * 13 + code];
        if (code == kWhitePawn || code == kBlackPawn) {
            pawnLow ^= SquareKeyLow[s * 13 + code];
            pawnHigh ^= SquareKeyHigh[s * 13 + code];
        }
        ++counts[code];
        ++total;
        material += PieceMaterial[code];
        opening += OpeningSquareValue[code][s];
        endgame += EndgameSquareValue[code][s];
    }
    for (int s = 0; s < kSquareCount; ++s) {
        if (IsOnBoard(s) && attacks[s] != b.attacks[s])
            out << "attack word of " << s << ": " << std::hex << b.attacks[s] << " expected " << attacks[s]
                << std::dec << "\n";
    }
    std::uint32_t signature = 0;
    for (int code = 1; code <= 12; ++code) {
        if (counts[code] != b.pieceCount[code])
            out << "count of code " << code << " wrong\n";
        for (int n = 1; n <= counts[code] && n < 16; ++n)
            signature += MaterialSignatureBit[code][n];
    }
    if (CannotMate(signature & 0xfff))
        signature |= kWhiteCannotMate;
    if (CannotMate((signature >> 16) & 0xfff))
        signature |= kBlackCannotMate;
    if (b.pieceCount[0] != 0)
        out << "count of code 0 not 0\n";
    if (total != b.pieceTotal)
        out << "pieceTotal wrong\n";
    if (material != b.material)
        out << "material " << b.material << " expected " << material << "\n";
    if (keyLow != st.hashLow || keyHigh != st.hashHigh)
        out << "placement key wrong\n";
    if (pawnLow != st.pawnHashLow || pawnHigh != st.pawnHashHigh)
        out << "pawn key wrong\n";
    if (signature != st.materialSignature)
        out << "signature " << std::hex << st.materialSignature << " expected " << signature << std::dec << "\n";
    if (opening != st.openingSquareSum || endgame != st.endgameSquareSum)
        out << "piece-square sums wrong\n";
    return out.str();
}

BoardSnapshot BoardSnapshot::Of(const Board& b)
{
    BoardSnapshot snap;
    auto add = [&snap](const auto* values, int n) {
        for (int i = 0; i < n; ++i)
            snap.words.push_back(static_cast<std::uint32_t>(values[i]));
    };
    add(b.attacks, kSquareCount);
    add(b.squares, kSquareCount);
    add(b.codes, kSquareCount);
    add(b.pieceCount, 13);
    // Slots beyond a count hold stale values by design; the live ones count.
    for (int code = 0; code < 13; ++code)
        add(&b.pieceSquares[code * 16], b.pieceCount[code]);
    const PlyState& st = b.Current();
    std::uint32_t fields[] = {static_cast<std::uint32_t>(b.pieceTotal), static_cast<std::uint32_t>(b.material),
                              b.whiteToMove, static_cast<std::uint32_t>(b.ply),
                              static_cast<std::uint32_t>(st.halfmoveClock), static_cast<std::uint32_t>(st.epSquare),
                              static_cast<std::uint32_t>(st.castling), st.hashHigh, st.hashLow,
                              st.pawnHashHigh, st.pawnHashLow, st.materialSignature,
                              static_cast<std::uint32_t>(st.openingSquareSum),
                              static_cast<std::uint32_t>(st.endgameSquareSum),
                              static_cast<std::uint32_t>(st.checkWeights)};
    add(fields, static_cast<int>(sizeof fields / sizeof fields[0]));
    return snap;
}

GenPosition PositionFromPlacement(const char* placement)
{
    GenPosition p;
    p.valid = 1;
    p.whiteKingFile = p.blackKingFile = 4;
    p.whiteLongRookFile = p.blackLongRookFile = 0;
    p.whiteShortRookFile = p.blackShortRookFile = 7;
    static const char kLetters[] = ".PpNnBbRrQqKk";
    int rank = 7, file = 0;
    for (const char* c = placement; *c; ++c) {
        if (*c == '/') {
            --rank;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else {
            const char* at = std::strchr(kLetters, *c);
            int code = at ? static_cast<int>(at - kLetters) : 0;
            p.squares[rank * 8 + file] = code;
            if (code == kWhiteKing) p.whiteKingSquare = rank * 8 + file;
            if (code == kBlackKing) p.blackKingSquare = rank * 8 + file;
            ++file;
        }
    }
    return p;
}

std::unique_ptr<Board> NewBoard()
{
    auto board = std::make_unique<Board>();
    InitEvaluationTables(*board);
    return board;
}

void BoardFixture::SetUp()
{
    ResetSharedPositionState();
    board = NewBoard();
}

void BoardFixture::TearDown() { ResetSharedPositionState(); }

Board& BoardFixture::Set(const char* fen, int variant)
{
    chessVariant = variant;
    EXPECT_TRUE(board->SetPosition(fen)) << fen;
    return *board;
}

GenPosition GenPositionOf(const Board& b)
{
    GenPosition p;
    p.valid = 1;
    p.whiteToMove = b.whiteToMove;
    const PlyState& st = b.Current();
    p.castling = st.castling & 15;
    p.halfmoveClock = st.halfmoveClock;
    if (st.epSquare != 0) {
        int pawn = st.epSquare + (b.whiteToMove ? -16 : 16);
        p.epPawn = RankOf(pawn) * 8 + FileOf(pawn);
    }
    auto file = [](int home) { return home == 0 ? -1 : FileOf(home); };
    p.whiteKingFile = file(castlingSetup.whiteKingHome);
    p.blackKingFile = file(castlingSetup.blackKingHome);
    p.whiteLongRookFile = file(castlingSetup.whiteLongRookHome);
    p.whiteShortRookFile = file(castlingSetup.whiteShortRookHome);
    p.blackLongRookFile = file(castlingSetup.blackLongRookHome);
    p.blackShortRookFile = file(castlingSetup.blackShortRookHome);
    for (int rank = 0; rank < 8; ++rank) {
        for (int f = 0; f < 8; ++f) {
            int code = b.codes[MakeSquare(f, rank)];
            p.squares[rank * 8 + f] = code;
            if (code == kWhiteKing) p.whiteKingSquare = rank * 8 + f;
            if (code == kBlackKing) p.blackKingSquare = rank * 8 + f;
        }
    }
    return p;
}

} // namespace tarno::test
