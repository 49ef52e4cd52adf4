// Attack and castling tables, keys, make and unmake, position queries, attack
// tests and the static exchange.
#include <bit>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "eval/piece_values.h"
#include "tests/board_fixture.h"

namespace torvek {
namespace {

using test::BoardTest;
using test::Place;
using test::Sq;

Bitboard RayWalk(int s, Bitboard occ, bool diagonal)
{
    Bitboard set = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            if ((dr == 0 && df == 0) || ((dr != 0 && df != 0) != diagonal)) continue;
            for (int r = RowOf(s) + dr, f = FileOf(s) + df; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
                set |= SquareMask[8 * r + f];
                if (occ & SquareMask[8 * r + f]) break;
            }
        }
    return set;
}

TEST_F(BoardTest, SliderLookupsEqualARayWalk)
{
    std::mt19937_64 random(12345);
    for (int s = 0; s < 64; ++s)
        for (int trial = 0; trial < 200; ++trial) {
            Bitboard occ = random() & random();
            if (trial % 3 == 0) occ &= random();
            p.occupied[0] = occ;
            p.occupied[1] = 0;
            p.rot90 = RotateBoard90(occ);
            p.a1h8 = RotateBoardA1H8(occ);
            p.a8h1 = RotateBoardA8H1(occ);
            ASSERT_EQ(p.RookAttacks(s), RayWalk(s, occ, false)) << "square " << s << " occ " << occ;
            ASSERT_EQ(p.BishopAttacks(s), RayWalk(s, occ, true)) << "square " << s << " occ " << occ;
            ASSERT_EQ(p.RookMobility(s), std::popcount(RayWalk(s, occ, false)));
        }
}

TEST_F(BoardTest, GeometryTables)
{
    EXPECT_EQ(BetweenMask[Sq("e4")][Sq("e5")], 0u);
    EXPECT_EQ(BetweenMask[Sq("e4")][Sq("f6")], 0u);
    EXPECT_EQ(BetweenMask[Sq("a1")][Sq("d4")], SquareMask[Sq("b2")] | SquareMask[Sq("c3")]);
    EXPECT_EQ(DirectionTable[Sq("e4")][Sq("h7")], 1);
    EXPECT_EQ(DirectionTable[Sq("e4")][Sq("a4")], 6);
    EXPECT_EQ(DirectionTable[Sq("e4")][Sq("f6")], 0);
    EXPECT_EQ(FlipSquare[Sq("a8")], Sq("a1"));
    EXPECT_EQ(PawnAttacks[0][Sq("e4")], SquareMask[Sq("d5")] | SquareMask[Sq("f5")]);
    EXPECT_EQ(PawnAttacks[1][Sq("a5")], SquareMask[Sq("b4")]);
    EXPECT_EQ(std::popcount(KnightAttacks[Sq("a1")]), 2);
    EXPECT_EQ(std::popcount(KingAttacks[Sq("e4")]), 8);
    // A rook on a1 with b1 occupied reaches b1 and the open a-file.
    Place(p, "8/8/8/8/8/8/8/RN6");
    EXPECT_EQ(p.RookAttacks(Sq("a1")), SquareMask[Sq("b1")] | (FileMask[0] & ~SquareMask[Sq("a1")]));
}

Bitboard Squares(std::initializer_list<const char*> names)
{
    Bitboard set = 0;
    for (const char* n : names) set |= SquareMask[Sq(n)];
    return set;
}

TEST_F(BoardTest, CastlingMasks)
{
    // Normal squares.
    EXPECT_EQ(Castling.kingPath[CastlingIndex(0, 1)], Squares({"f1", "g1"}));
    EXPECT_EQ(Castling.emptySquares[CastlingIndex(0, 2)], Squares({"b1", "c1", "d1"}));
    EXPECT_EQ(Castling.kingPath[CastlingIndex(1, 2)], Squares({"c8", "d8"}));
    EXPECT_EQ(Castling.occupancy[CastlingIndex(0, 1)], Squares({"e1", "f1", "g1", "h1"}));
    EXPECT_EQ(Castling.rightsMask[Sq("e1")], 192);
    EXPECT_EQ(Castling.rightsMask[Sq("a8")], 112);
    // King b1, short rook h1.
    SetupCastling(-1, Sq("b1"), Sq("h1"), -1, -1, -1);
    EXPECT_EQ(Castling.kingPath[CastlingIndex(0, 1)], Squares({"c1", "d1", "e1", "f1", "g1"}));
    EXPECT_EQ(Castling.emptySquares[CastlingIndex(0, 1)], Squares({"c1", "d1", "e1", "f1", "g1"}));
    EXPECT_EQ(Castling.emptySquares[CastlingIndex(0, 2)], 0u);
    // King g1, rook h1.
    SetupCastling(-1, Sq("g1"), Sq("h1"), -1, -1, -1);
    EXPECT_EQ(Castling.kingPath[CastlingIndex(0, 1)], 0u);
    EXPECT_EQ(Castling.emptySquares[CastlingIndex(0, 1)], Squares({"f1"}));
    EXPECT_EQ(Castling.occupancy[CastlingIndex(0, 1)], Squares({"f1", "h1"}));
    EXPECT_EQ(Castling.occupancy90[CastlingIndex(0, 1)], RotateBoard90(Squares({"f1", "h1"})));
}

// A move word from its squares, the fields read off the board.
Move MoveOf(const Position& p, const char* from, const char* to, int promotion = 0, int kind = 0)
{
    int f = Sq(from), t = Sq(to);
    int piece = p.board[f];
    if (kind) return CastlingMove(f, t, piece, kind);
    Move flags = 0;
    int captured = p.board[t];
    if ((piece == WhitePawn || piece == BlackPawn) && FileOf(f) != FileOf(t) && captured == Empty) {
        flags = EnPassantFlag;
        captured = piece == WhitePawn ? BlackPawn : WhitePawn;
    }
    if ((piece == WhitePawn || piece == BlackPawn) && std::abs(f - t) == 16) flags |= DoublePushFlag;
    return MakeMoveWord(f, t, piece, captured, promotion, flags);
}

struct Snapshot {
    int side, board[64], enPassant, castling, fifty, material[2], pawnCount[2], pieceCount[2], phase[2];
    int kingSquare[2], undoCount, gamePly;
    std::uint64_t key, pawnKey;
    Bitboard pieces[14], rot90, a1h8, a8h1, occupied[2];
    explicit Snapshot(const Position& p)
    {
        side = p.side;
        std::copy(std::begin(p.board), std::end(p.board), board);
        enPassant = p.enPassant;
        castling = p.castling;
        fifty = p.fifty;
        for (int i = 0; i < 2; ++i) {
            material[i] = p.material[i];
            pawnCount[i] = p.pawnCount[i];
            pieceCount[i] = p.pieceCount[i];
            phase[i] = p.phaseMaterial[i];
            kingSquare[i] = p.kingSquare[i];
            occupied[i] = p.occupied[i];
        }
        undoCount = p.undoCount;
        gamePly = p.gamePly;
        key = p.key;
        pawnKey = p.pawnKey;
        for (int c = 0; c < 14; ++c) pieces[c] = p.pieces[c];
        // Bitboards of kings and unused codes are not kept.
        pieces[0] = pieces[5] = pieces[6] = pieces[13] = 0;
        rot90 = p.rot90;
        a1h8 = p.a1h8;
        a8h1 = p.a8h1;
    }
    bool operator==(const Snapshot& o) const
    {
        return std::memcmp(this, &o, sizeof(*this)) == 0;
    }
};

// Derived data of the position equal to a rebuild from its mailbox.
void ExpectConsistent(const Position& p, const std::string& what)
{
    auto copy = std::make_unique<Position>(p);
    copy->RebuildFromBoard();
    EXPECT_TRUE(Snapshot(*copy) == Snapshot(p)) << what;
    EXPECT_EQ(p.key, p.ComputeKey()) << what;
    EXPECT_EQ(p.pawnKey, p.ComputePawnKey()) << what;
}

struct MakeCase {
    const char* name;
    const char* placement;
    char side;
    int castling;
    const char* enPassant;
    int variant;
    const char* from;
    const char* to;
    int promotion;
    int kind;
    const char* expectedKing;  // where the mover's king ends, or nullptr
    const char* expectedRook;  // where a castling rook ends, or nullptr
};

TEST_F(BoardTest, MakeAndUnmakeRestoreEveryField)
{
    const MakeCase cases[] = {
        {"white short", "r3k2r/8/8/8/8/8/8/R3K2R", 'w', 240, nullptr, 0, "e1", "g1", 0, 1, "g1", "f1"},
        {"white long", "r3k2r/8/8/8/8/8/8/R3K2R", 'w', 240, nullptr, 0, "e1", "c1", 0, 2, "c1", "d1"},
        {"black short", "r3k2r/8/8/8/8/8/8/R3K2R", 'b', 240, nullptr, 0, "e8", "g8", 0, 1, "g8", "f8"},
        {"black long", "r3k2r/8/8/8/8/8/8/R3K2R", 'b', 240, nullptr, 0, "e8", "c8", 0, 2, "c8", "d8"},
        {"rook move drops a right", "r3k2r/8/8/8/8/8/8/R3K2R", 'w', 240, nullptr, 0, "h1", "h5", 0, 0, nullptr, nullptr},
        {"rook takes rook", "r3k2r/8/8/8/8/8/8/R3K2R", 'w', 240, nullptr, 0, "a1", "a8", 0, 0, nullptr, nullptr},
        {"chess960 king on g1", "1k6/8/8/8/8/8/8/6KR", 'w', 16, nullptr, 1, "g1", "g1", 0, 1, "g1", "f1"},
        {"chess960 rook on f1", "1k6/8/8/8/8/8/8/1K3R2", 'w', 16, nullptr, 1, "b1", "g1", 0, 1, "g1", "f1"},
        {"chess960 long b1", "1k6/8/8/8/8/8/8/RK5R", 'w', 48, nullptr, 1, "b1", "c1", 0, 2, "c1", "d1"},
        {"chess960 black long", "rk5r/8/8/8/8/8/8/1K6", 'b', 192, nullptr, 1, "b8", "c8", 0, 2, "c8", "d8"},
        {"en passant white", "4k3/8/8/3pP3/8/8/8/4K3", 'w', 0, "d6", 0, "e5", "d6", 0, 0, nullptr, nullptr},
        {"en passant black", "4k3/8/8/8/3pP3/8/8/4K3", 'b', 0, "e3", 0, "d4", "e3", 0, 0, nullptr, nullptr},
        {"promotion capture knight", "4kr2/4P3/8/8/8/8/8/4K3", 'w', 0, nullptr, 0, "e7", "f8", WhiteKnight, 0, nullptr, nullptr},
        {"promotion queen", "4k3/8/8/8/8/8/p7/4K3", 'b', 0, nullptr, 0, "a2", "a1", BlackQueen, 0, nullptr, nullptr},
        {"promotion capture black rook", "4k3/8/8/8/8/8/6p1/4K2R", 'b', 0, nullptr, 0, "g2", "h1", BlackRook, 0, nullptr, nullptr},
        {"king captures", "4k3/8/8/8/8/8/4p3/4K3", 'w', 0, nullptr, 0, "e1", "e2", 0, 0, "e2", nullptr},
        {"bishop captures queen", "4k3/8/8/8/8/2q5/8/B3K3", 'w', 0, nullptr, 0, "a1", "c3", 0, 0, nullptr, nullptr},
        {"double push", "4k3/8/8/8/1p6/8/P7/4K3", 'w', 0, nullptr, 0, "a2", "a4", 0, 0, nullptr, nullptr},
    };
    for (const MakeCase& c : cases) {
        GameVariant = c.variant;
        Place(p, c.placement, c.side, c.castling, c.enPassant ? Sq(c.enPassant) : NoSquare);
        Snapshot before(p);
        Move m = MoveOf(p, c.from, c.to, c.promotion, c.kind);
        p.MakeMove(&m, 0);
        ExpectConsistent(p, c.name);
        EXPECT_EQ(p.rot90, RotateBoard90(p.Occupancy())) << c.name;
        EXPECT_EQ(p.a1h8, RotateBoardA1H8(p.Occupancy())) << c.name;
        EXPECT_EQ(p.a8h1, RotateBoardA8H1(p.Occupancy())) << c.name;
        EXPECT_NE(p.side, before.side) << c.name;
        int colour = ColourOfSide(before.side);
        if (c.expectedKing) {
            EXPECT_EQ(p.kingSquare[colour], Sq(c.expectedKing)) << c.name;
            EXPECT_EQ(p.board[Sq(c.expectedKing)], colour == 0 ? WhiteKing : BlackKing) << c.name;
        }
        if (c.expectedRook) {
            EXPECT_EQ(p.board[Sq(c.expectedRook)], colour == 0 ? WhiteRook : BlackRook) << c.name;
        }
        if (c.kind) {
            EXPECT_EQ(p.castling & (colour == 0 ? 48 : 192), 0) << c.name;
        }
        p.UnmakeMove();
        EXPECT_TRUE(Snapshot(p) == before) << c.name;
    }
}

TEST_F(BoardTest, KeysFromTheGenerator)
{
    EXPECT_EQ(Keys.pieceSquare[1][0], 0x32AC631BCE739DEEULL);
    EXPECT_EQ(Keys.enPassant[64], 0u);
    for (std::uint64_t k : Keys.pieceSquare[0]) EXPECT_EQ(k, 0u);
    EXPECT_EQ(p.key, 0xD5FB27437EB87C7FULL);
    EXPECT_EQ(p.pawnKey, 0x9F7E980E141055E4ULL);
    EXPECT_EQ(p.ComputeKey(), p.key);
    Move m = MoveOf(p, "e2", "e4");
    p.MakeMove(m);
    EXPECT_EQ(p.key, 0xCE7668498CBA9684ULL);
    EXPECT_EQ(p.key, p.ComputeKey());
    EXPECT_EQ(p.side, BlackSide);
    EXPECT_EQ(p.enPassant, NoSquare);
    EXPECT_EQ(p.gamePly, 1);
}

TEST_F(BoardTest, EnPassantSquareOnlyWithAnEnemyPawnBeside)
{
    struct Case {
        const char* placement;
        char side;
        const char* from;
        const char* to;
        int expected;
    } cases[] = {
        {"4k3/8/8/8/1p6/8/P7/4K3", 'w', "a2", "a4", Sq("a3")},
        {"4k3/8/8/8/2p5/8/P7/4K3", 'w', "a2", "a4", NoSquare},
        {"4k3/7p/8/6P1/8/8/8/4K3", 'b', "h7", "h5", Sq("h6")},
        {"4k3/7p/8/P7/8/8/8/4K3", 'b', "h7", "h5", NoSquare},
    };
    for (const Case& c : cases) {
        Place(p, c.placement, c.side);
        Move m = MoveOf(p, c.from, c.to);
        p.MakeMove(m);
        EXPECT_EQ(p.enPassant, c.expected) << c.placement;
        EXPECT_EQ(p.key, p.ComputeKey()) << c.placement;
    }
}

TEST_F(BoardTest, NullMoveAndItsUnmake)
{
    Place(p, "4k3/8/8/3pP3/8/8/8/4K3", 'w', 0, Sq("d6"));
    p.fifty = 7;
    Snapshot before(p);
    p.MakeNullMove();
    EXPECT_EQ(p.side, BlackSide);
    EXPECT_EQ(p.enPassant, NoSquare);
    EXPECT_EQ(p.fifty, 8);
    EXPECT_EQ(p.key, before.key ^ NullMoveKey);
    EXPECT_EQ(p.pawnKey, before.pawnKey ^ NullMoveKey);
    p.UnmakeNullMove();
    EXPECT_TRUE(Snapshot(p) == before);
}

TEST_F(BoardTest, UnmakeAtTheSetUpPointDoesNothing)
{
    Place(p, "4k3/8/8/8/8/8/8/R3K3", 'b');
    Snapshot before(p);
    p.UnmakeMove();
    EXPECT_TRUE(Snapshot(p) == before);
    EXPECT_EQ(p.undoCount, 0);
}

TEST_F(BoardTest, RepetitionCounts)
{
    const char* knights[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    auto play = [&](int times) {
        for (int i = 0; i < times; ++i)
            for (auto& mv : knights) p.MakeMove(MoveOf(p, mv[0], mv[1]));
    };
    int inSearch, inGame;
    play(2); // the start position three times: at 0, 4 and 8
    p.CountRepetitions(0, inSearch, inGame);
    EXPECT_EQ(inGame, 3);
    EXPECT_EQ(inSearch, 0);

    p.NewGameBoard();
    play(1); // once before, 4 plies back
    struct Case {
        int searchPly, inSearch, inGame;
    } cases[] = {{0, 0, 2}, {4, 1, 1}, {5, 1, 1}, {6, 2, 0}};
    for (const Case& c : cases) {
        p.CountRepetitions(c.searchPly, inSearch, inGame);
        EXPECT_EQ(inSearch, c.inSearch) << c.searchPly;
        EXPECT_EQ(inGame, c.inGame) << c.searchPly;
    }

    // A pawn move closes the earlier positions off.
    p.NewGameBoard();
    p.MakeMove(MoveOf(p, "e2", "e3"));
    p.MakeMove(MoveOf(p, "e7", "e6"));
    play(1);
    p.CountRepetitions(0, inSearch, inGame);
    EXPECT_EQ(inGame, 2);
}

TEST_F(BoardTest, LongGameDropsItsOldestRecords)
{
    const char* knights[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    for (int i = 0; i < 250; ++i)
        for (auto& mv : knights) {
            p.MakeGameMove(MoveOf(p, mv[0], mv[1]));
            ASSERT_LT(p.undoCount + MaxSearchPly, UndoCapacity - 1) << i;
        }
    EXPECT_EQ(p.gamePly, 1000);
    EXPECT_GE(p.undoCount, KeptGameRecords);
    int inSearch, inGame;
    p.CountRepetitions(0, inSearch, inGame);
    EXPECT_GE(inGame, 3);
    const std::uint64_t start = p.key;
    for (auto& mv : knights) p.MakeGameMove(MoveOf(p, mv[0], mv[1]));
    for (int i = 0; i < 4; ++i) p.UnmakeMove();
    EXPECT_EQ(p.key, start);
    // Take-backs reach as far as the kept records, then stop.
    const int kept = p.undoCount;
    for (int i = 0; i < kept + 2; ++i) p.UnmakeMove();
    EXPECT_EQ(p.undoCount, 0);
    EXPECT_EQ(p.gamePly, 1000 - kept);
    EXPECT_EQ(p.key, p.ComputeKey());
    EXPECT_EQ(p.board[Sq(p.gamePly % 4 == 0 ? "g1" : "f3")], WhiteKnight);
}

TEST_F(BoardTest, MaterialDraws)
{
    struct Case {
        const char* placement;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", true},
        {"4k3/8/8/8/8/8/8/3NK3", true},
        {"4k3/8/8/8/8/8/8/3bK3", true},
        {"4k3/8/8/8/8/8/8/2NNK3", false},
        {"4k3/8/8/8/8/8/8/3PK3", false},
        {"4k3/8/8/8/8/8/8/3RK3", false},
    };
    for (const Case& c : cases) {
        Place(p, c.placement);
        EXPECT_EQ(p.IsMaterialDraw(), c.draw) << c.placement;
    }
    EXPECT_EQ(p.TotalMen(), 3);
}

TEST_F(BoardTest, AttackTestsAndExchanges)
{
    enum Kind { Attacked, NotAttacked, Check, NoCheck, Pinned, NotPinned, Exchange };
    struct Case {
        const char* name;
        const char* placement;
        char side;
        Kind kind;
        const char* square;    // attacked or pinned square; exchange to-square
        int byWhite;           // attack tests
        const char* from;      // exchanges
        int value;             // exchanges
    } cases[] = {
        {"bishop through an open diagonal", "4k3/8/8/8/8/8/8/B3K3", 'w', Attacked, "h8", 1, nullptr, 0},
        {"bishop blocked", "4k3/8/8/8/3p4/8/8/B3K3", 'w', NotAttacked, "h8", 1, nullptr, 0},
        {"pawn forward diagonal", "4k3/8/8/8/4P3/8/8/4K3", 'w', Attacked, "d5", 1, nullptr, 0},
        {"pawn not backwards", "4k3/8/8/8/4P3/8/8/4K3", 'w', NotAttacked, "d3", 1, nullptr, 0},
        {"pawn not straight ahead", "4k3/8/8/8/4P3/8/8/4K3", 'w', NotAttacked, "e5", 1, nullptr, 0},
        {"black pawn downwards", "4k3/8/8/4p3/8/8/8/4K3", 'w', Attacked, "f4", 0, nullptr, 0},
        {"knight check behind blocked sliders", "3qkr2/8/8/8/8/5n2/3PPP2/3RKB2", 'w', Check, nullptr, 0, nullptr, 0},
        {"blocked rook gives no check", "4k3/8/8/8/4r3/8/4P3/4K3", 'w', NoCheck, nullptr, 0, nullptr, 0},
        {"black in check by a pawn", "8/8/8/8/8/3k4/4P3/4K3", 'b', Check, nullptr, 0, nullptr, 0},
        {"enemy rook between", "4k3/8/8/8/4r3/8/8/4R1K1", 'w', NotPinned, "e1", 0, nullptr, 0},
        {"man on e2 pinned", "4r1k1/8/8/8/8/8/4N3/4K3", 'w', Pinned, "e2", 0, nullptr, 0},
        {"bishop pin of a black man", "4k3/3n4/8/1B6/8/8/8/4K3", 'b', Pinned, "d7", 0, nullptr, 0},
        {"rook does not pin on a diagonal", "4k3/3n4/8/1R6/8/8/8/4K3", 'b', NotPinned, "d7", 0, nullptr, 0},
        {"pawn takes defended knight", "4k3/8/2p5/3n4/4P3/8/8/4K3", 'w', Exchange, "d5", 0, "e4", 200},
        {"rook takes defended pawn", "4k3/8/2p5/3p4/8/8/8/3RK3", 'w', Exchange, "d5", 0, "d1", -400},
        {"rook takes undefended knight", "4k3/8/8/3n4/8/8/8/3RK3", 'w', Exchange, "d5", 0, "d1", 300},
        {"x-ray rook behind a capturing queen", "3rk3/8/3p4/8/3Q4/8/8/3RK3", 'w', Exchange, "d6", 0, "d4", -300},
    };
    for (const Case& c : cases) {
        Place(p, c.placement, c.side);
        switch (c.kind) {
        case Attacked: EXPECT_TRUE(p.IsSquareAttacked(Sq(c.square), c.byWhite)) << c.name; break;
        case NotAttacked: EXPECT_FALSE(p.IsSquareAttacked(Sq(c.square), c.byWhite)) << c.name; break;
        case Check: EXPECT_TRUE(p.InCheck()) << c.name; break;
        case NoCheck: EXPECT_FALSE(p.InCheck()) << c.name; break;
        case Pinned: EXPECT_TRUE(p.IsPinned(Sq(c.square))) << c.name; break;
        case NotPinned: EXPECT_FALSE(p.IsPinned(Sq(c.square))) << c.name; break;
        case Exchange:
            EXPECT_EQ(p.StaticExchange(c.side == 'b', Sq(c.square), Sq(c.from), 0), c.value) << c.name;
            break;
        }
    }
    // Attackers of both colours, kings included.
    Place(p, "4k3/8/8/8/8/2n5/3K4/8");
    EXPECT_EQ(p.AttackersOf(Sq("d1")), Squares({"c3", "d2"}));
    EXPECT_EQ(AddXrayAttacker(p, 0, Sq("d4"), Sq("d6")), 0u);
}

TEST_F(BoardTest, ChangedPieceValuesEnterTheMaterial)
{
    SetPieceValues(100, 300, 300, 500, 950);
    p.NewGameBoard();
    EXPECT_EQ(p.material[WhiteSide], 8 * 100 + 4 * 300 + 2 * 500 + 950);
    SetPieceValues(100, 300, 300, 500, 900);
    p.NewGameBoard();
    EXPECT_EQ(p.material[WhiteSide], 3900);
    EXPECT_EQ(p.phaseMaterial[BlackSide], 31);
}

} // namespace
} // namespace torvek

namespace torvek {
namespace {

// Every generated move of castling, en-passant, promotion and Chess960
// fixtures, made and taken back, two plies deep.
TEST_F(BoardTest, EveryGeneratedMoveMadeAndUnmade)
{
    struct Case {
        const char* fen;
        int variant;
    } cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0},
        {"1k6/8/8/8/8/8/8/R5KR w KQ - 0 1", 1},
        {"1k6/8/8/8/8/8/8/1K3R1R w K - 0 1", 1},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 1},
    };
    for (const Case& c : cases) {
        GameVariant = c.variant;
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        Move list[MoveListSize];
        p.GenerateMovesForPosition(list);
        const int count = p.moveCount;
        for (int i = 0; i < count; ++i) {
            Snapshot before(p);
            p.MakeMove(list, i);
            const std::string what = std::string(c.fen) + " " + p.MoveToText(list[i]);
            ExpectConsistent(p, what);
            EXPECT_EQ(p.rot90, RotateBoard90(p.Occupancy())) << what;
            EXPECT_EQ(p.a1h8, RotateBoardA1H8(p.Occupancy())) << what;
            EXPECT_EQ(p.a8h1, RotateBoardA8H1(p.Occupancy())) << what;
            Move replies[MoveListSize];
            p.GenerateMovesForPosition(replies);
            const int replyCount = p.moveCount;
            for (int j = 0; j < replyCount; ++j) {
                Snapshot middle(p);
                p.MakeMove(replies, j);
                ExpectConsistent(p, what);
                p.UnmakeMove();
                ASSERT_TRUE(Snapshot(p) == middle) << what;
            }
            p.UnmakeMove();
            ASSERT_TRUE(Snapshot(p) == before) << what;
        }
    }
}

} // namespace
} // namespace torvek
