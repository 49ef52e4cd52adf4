// Position record, keys, FEN and the attack tables.
#include <algorithm>
#include <set>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/material_key_check.h"
#include "eval/endgame_signatures.h"
#include "frontend/utilities.h"
#include "syzygy/material_names.h"
#include "test_positions.h"

namespace velsun {
namespace {

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

using Board = BoardTest;

TEST_F(Board, StartPositionFen)
{
    Position pos = fromFen("");
    EXPECT_EQ(writeFen(pos), Start);
    EXPECT_EQ(pos.castleLost, 0);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.epMask, 0u);
    EXPECT_EQ(pos.pieceCount, 32);
    EXPECT_EQ(checkConsistency(pos), "");
}

TEST_F(Board, FenRoundTrips)
{
    for (const char* fen : {
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
             "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - -",
             "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
             "4k3/8/8/8/3pP3/8/8/4K3 b - e3",
         }) {
        Position pos = fromFen(fen);
        EXPECT_EQ(writeFen(pos), fen);
        EXPECT_EQ(checkConsistency(pos), "") << fen;
    }
}

TEST_F(Board, EnPassantField)
{
    // No black pawn beside e4: the implied double push is recorded, no square.
    Position pos = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(pos.epMask, 0u);
    EXPECT_EQ(pos.lastMove & 0xfff, moveAt("e2", "e4") & 0xfff);
    Position plain = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(pos.key, plain.key);
    // With a black pawn on d4 the square stays and enters the key.
    Position withPawn = fromFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    EXPECT_EQ(withPawn.epMask, Bitboard{1} << squareAt("e3"));
    Position withoutField = fromFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(withPawn.key, withoutField.key ^ zobristKeys[EnPassantKeys + squareAt("e3")]);
    // A square on the wrong rank for the side to move, or without the pawn that passed it, counts as "-".
    EXPECT_EQ(fromFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq e3").epMask, 0u);
    EXPECT_EQ(fromFen("4k3/8/8/8/3p4/8/8/4K3 b - e3").epMask, 0u);
    EXPECT_EQ(fromFen("4k3/8/8/8/3p4/8/8/4K3 b - e").epMask, 0u);
}

TEST_F(Board, ClockFieldsAreNotRead)
{
    Position pos = fromFen("4k3/8/8/8/8/8/8/4K2R w K - 45 80");
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_EQ(pos.ply, 0);
}

TEST_F(Board, CastlingRookSelection)
{
    // Chess960: king d1, rooks b1 and g1.
    for (const char* rights : {"KQ", "GB"}) {
        Position pos = fromFen(std::string("1r1k2r1/8/8/8/8/8/8/1R1K2R1 w ") + rights + " -");
        EXPECT_EQ(castling.rookSquare[0], squareAt("g1")) << rights;
        EXPECT_EQ(castling.rookSquare[1], squareAt("b1")) << rights;
        EXPECT_EQ(pos.castleLost, 12);
        EXPECT_EQ(castling.castleMaskBySquare[squareAt("g1")], 1);
        EXPECT_EQ(castling.castleMaskBySquare[squareAt("b1")], 2);
        EXPECT_EQ(castling.castleMaskBySquare[squareAt("d1")], 3);
    }
    fromFen("4k3/8/8/8/8/8/8/4KR1R w K -");
    EXPECT_EQ(castling.rookSquare[0], squareAt("h1"));
    fromFen("4k3/8/8/8/8/8/8/4KR1R w F -");
    EXPECT_EQ(castling.rookSquare[0], squareAt("f1"));
    // A right without its rook, or with the king off its first rank, is dropped.
    EXPECT_EQ(fromFen("4k3/8/8/8/8/8/8/4K3 w KQ -").castleLost, 15);
    EXPECT_EQ(fromFen("4k3/8/8/8/8/8/4K3/R6R w KQ -").castleLost, 15);
    EXPECT_EQ(fromFen("r3k3/8/8/8/8/8/8/4K3 w q -").castleLost, 7);
}

TEST_F(Board, RefusedPlacementsKeepThePosition)
{
    const char* refused[] = {
        "8/8/8/8/8/8/8/4K3 w - -",              // no black king
        "k7/8/8/8/8/8/8/KK6 w - -",             // two white kings
        "4k3/8/8/8/8/8/8/r3K3 b - -",           // the side not to move in check
        "4k3/8/8/8/8/8/8/4K2P w - -",           // pawn on the first rank
        "P3k3/8/8/8/8/8/8/4K3 w - -",           // pawn on the eighth rank
        "4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - -",    // nine pawns
        "4k3/8/8/8/NNNNNNNN/NNNNNNNN/8/4K3 w - -",  // seventeen men
    };
    Position pos = fromFen("4k3/8/8/8/8/8/8/4K2R w K -");
    const Position before = pos;
    const int rook = castling.rookSquare[0];
    for (const char* fen : refused) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(readFen(pos, fen)) << fen;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos) << fen;
        EXPECT_EQ(pos.key, before.key);
        EXPECT_EQ(castling.rookSquare[0], rook);
    }
}

TEST_F(Board, CutTextsStayInBounds)
{
    // Placement past h1, fields missing or past the text end.
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3NNNNNNNNNNNN w", "4k3/8/8/8/8/8/8/4K3/8/8/Q w - -", "4k3/8/8/8/8/8/8/4K3 w K",
                            "4k3/8/8/8/8/8/8/4K3 w - e", "4k3/99999999/8/8/8/8/8/4K3 w"}) {
        Position pos;
        ::testing::internal::CaptureStderr();
        bool accepted = readFen(pos, fen);
        ::testing::internal::GetCapturedStderr();
        if (accepted) {
            EXPECT_EQ(checkConsistency(pos), "") << fen;
        }
    }
}

TEST_F(Board, BadSideToMoveIsRefused)
{
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 x - -", "4k3/8/8/8/8/8/8/4K3", "8/8/8/8/8/8/8/8 W - -"}) {
        Position pos;
        ASSERT_TRUE(readFen(pos, "4k3/8/8/8/8/8/8/R3K3 b Q -"));
        std::string refusal;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(readFen(pos, fen, &refusal)) << fen;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Position refused (Error in ctm for fen): " + std::string(fen) + "\n");
        EXPECT_EQ(refusal, "Error in ctm for fen") << fen;
        EXPECT_EQ(writeFen(pos), "4k3/8/8/8/8/8/8/R3K3 b Q -") << fen;
    }
}

TEST_F(Board, AttackTables)
{
    const auto squares = [](std::initializer_list<const char*> names) {
        Bitboard b = 0;
        for (const char* n : names)
            b |= Bitboard{1} << squareAt(n);
        return b;
    };
    EXPECT_EQ(bishopAttacks(squareAt("a1"), 0), squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(rookAttacks(squareAt("a1"), squares({"a4"})),
              squares({"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(between[squareAt("a1")][squareAt("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(between[squareAt("a1")][squareAt("b3")], 0u);
    EXPECT_EQ(between[squareAt("e4")][squareAt("e4")], 0u);
    EXPECT_EQ(knightAttacks[squareAt("a1")], squares({"b3", "c2"}));
    EXPECT_EQ(kingAttacks[squareAt("h8")], squares({"g8", "g7", "h7"}));
    // Black pawns that reach a square attacking a white king on e4 by one push
    // or a double push from the seventh rank.
    EXPECT_EQ(pawnCheckSources[White][squareAt("e4")], squares({"d6", "f6", "d7", "f7"}));
    EXPECT_EQ(pawnCheckSources[Black][squareAt("e5")], squares({"d3", "f3", "d2", "f2"}));
    EXPECT_EQ(softwarePopCount(0xf0f0f0f00000000fULL), 20);
}

TEST_F(Board, PopCountGivesTheSameCountsWithAndWithoutTheInstruction)
{
    const bool saved = hasPopcnt;
    const Bitboard sets[] = {0, 1, 0x8000000000000000ULL, ~Bitboard{0}, 0xf0f0f0f00000000fULL, 0x0123456789abcdefULL};
    for (bool hardware : {false, detectPopcnt()}) {
        hasPopcnt = hardware;
        for (Bitboard b : sets)
            EXPECT_EQ(popCount(b), std::popcount(b)) << std::hex << b << (hardware ? " instruction" : " portable");
    }
    hasPopcnt = saved;
}

TEST_F(Board, MagicLookupsEqualRayWalks)
{
    for (int sq = 0; sq < 64; ++sq)
        for (bool bishop : {true, false}) {
            const Bitboard mask = bishop ? bishopMask[sq] : rookMask[sq];
            Bitboard subset = 0;
            do {
                Bitboard expected = slidingAttacks(sq, subset, bishop);
                // Edge squares are outside the mask: adding them changes nothing.
                Bitboard occupancy = subset | ((bishop ? bishopRays[sq] : rookRays[sq]) & ~mask & ~(Bitboard{1} << sq));
                ASSERT_EQ(bishop ? bishopAttacks(sq, subset) : rookAttacks(sq, subset), expected) << sq;
                ASSERT_EQ(bishop ? bishopAttacks(sq, occupancy) : rookAttacks(sq, occupancy), expected) << sq;
                subset = (subset - mask) & mask;
            } while (subset);
        }
    struct Row {
        bool bishop;
        int square;
        std::uint64_t magic;
        int offset;
    } telling[] = {
        {true, 0, 0x007BFEFFBFEFFBFFULL, 16530}, {true, 1, 0x003EFFBFEFFBFE08ULL, 9162},
        {false, 0, 0x00A801F7FBFEFFFFULL, 85487}, {false, 1, 0x00180012000BFFFFULL, 43101},
        {false, 2, 0x0040080010004004ULL, 0},
    };
    for (const Row& r : telling) {
        const MagicEntry& m = r.bishop ? bishopMagic[r.square] : rookMagic[r.square];
        EXPECT_EQ(m.magic, r.magic);
        EXPECT_EQ(m.offset, r.offset);
    }
}

TEST_F(Board, CheckTests)
{
    struct Case {
        const char* fen;
        bool whiteInCheck, blackInCheck;
    } cases[] = {
        {"4k3/8/8/8/8/3n4/8/4K3 w - -", true, false},
        {"4k3/8/8/8/8/8/8/r3K3 w - -", true, false},
        {"4k3/8/8/1B6/8/8/8/4K3 b - -", false, true},
        {"4k3/3P4/8/8/8/8/8/4K3 b - -", false, true},
        {"4k3/8/8/8/8/8/8/4K3 w - -", false, false},
    };
    for (const Case& c : cases) {
        Position pos = fromFen(c.fen);
        EXPECT_EQ(isInCheck(pos, White), c.whiteInCheck) << c.fen;
        EXPECT_EQ(isKingAttacked(pos, White) != 0, c.whiteInCheck) << c.fen;
        EXPECT_EQ(isInCheck(pos, Black), c.blackInCheck) << c.fen;
        EXPECT_EQ(pos.inCheck != 0, pos.sideToMove() == White ? c.whiteInCheck : c.blackInCheck);
    }
}

TEST_F(Board, MaterialKeysGiveSignaturesTheirOwnSlots)
{
    EXPECT_FALSE(signatureSlotsCollide(materialKeys));
    EXPECT_LE(largestTbBucket(materialKeys), 5);
    // Only bishops differ by square colour; kings and type 0 are 0.
    for (int colour = 0; colour < 2; ++colour) {
        for (int type = 1; type <= 5; ++type)
            if (type != Bishop) {
                EXPECT_EQ(materialKeys[colour * 16 + type * 2], materialKeys[colour * 16 + type * 2 + 1]);
            }
        EXPECT_NE(materialKeys[colour * 16 + 6], materialKeys[colour * 16 + 7]);
        EXPECT_EQ(materialKeys[colour * 16 + 12], 0u);
        EXPECT_EQ(materialKeys[colour * 16 + 0], 0u);
    }
    std::vector<std::string> names = tbMaterialNames();
    ASSERT_EQ(names.size(), 510u);
    EXPECT_EQ(names.front(), "KQvK");
    EXPECT_EQ(names[5], "KQvKQ");
    EXPECT_EQ(names.back(), "KPPPPvK");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 510u);
    // The key of a position equals the key of its signature.
    Position pos = fromFen("4k3/8/8/8/8/8/8/2B1KN2 w - -");  // bishop on c1: dark
    EXPECT_EQ(pos.materialKeySq, signatureKey(materialKeys, "DN", "", White));
    EXPECT_EQ(pos.materialKey, tbNameKey(materialKeys, "KBNvK", false));
    EXPECT_EQ(signatureRows[0].score, 0);
    EXPECT_STREQ(signatureRows[SignatureRowCount - 1].strong, "QRN");
}

TEST_F(Board, PawnKingKeyRows)
{
    for (int i = 0; i < 1024; ++i) {
        int type = (i / 64) % 8;
        EXPECT_EQ(pawnKingKeys[i] != 0, type == Pawn || type == King) << i;
    }
}

} // namespace
} // namespace velsun
