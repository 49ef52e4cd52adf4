#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

namespace posket::test {
namespace {

class Board : public PosketTest {};

struct Snapshot {
    int piece_[64], color_[64];
    int side_, xside_, castle_, ep_, fifty_, ply_, hply_, wk_, bk_;
    u64 hash_;
    std::vector<std::vector<int>> lists;
    u64 my_[2][7], pos_[3];
    int counters[16];

    static Snapshot take()
    {
        Snapshot s{};
        std::memcpy(s.piece_, piece, sizeof piece);
        std::memcpy(s.color_, color, sizeof color);
        s.side_ = side, s.xside_ = xside, s.castle_ = castle, s.ep_ = ep, s.fifty_ = fifty;
        s.ply_ = ply, s.hply_ = hply, s.wk_ = wking_loc, s.bk_ = bking_loc, s.hash_ = hash;
        for (int l = 0; l < 12; ++l) {
            std::vector<int> v(pl[l], pl[l] + plc[l]);
            std::sort(v.begin(), v.end());
            s.lists.push_back(v);
        }
        std::memcpy(s.my_, myPiece, sizeof myPiece);
        std::memcpy(s.pos_, Pos, sizeof Pos);
        const int c[16] = {wp, wn, wb, wr, wq, bp, bn, bb, br, bq, wpc, bpc, wpawn, bpawn, wpiece, bpiece};
        std::memcpy(s.counters, c, sizeof c);
        return s;
    }
    bool operator==(const Snapshot& o) const
    {
        return !std::memcmp(piece_, o.piece_, sizeof piece_) && !std::memcmp(color_, o.color_, sizeof color_) &&
               side_ == o.side_ && xside_ == o.xside_ && castle_ == o.castle_ && ep_ == o.ep_ &&
               fifty_ == o.fifty_ && ply_ == o.ply_ && hply_ == o.hply_ && wk_ == o.wk_ && bk_ == o.bk_ &&
               hash_ == o.hash_ && lists == o.lists && !std::memcmp(my_, o.my_, sizeof my_) &&
               !std::memcmp(pos_, o.pos_, sizeof pos_) && !std::memcmp(counters, o.counters, sizeof counters);
    }
};

TEST_F(Board, RandomGamesKeepTheKeyAndTakebackRestoresEverything)
{
    std::mt19937 rng(11);
    const char* starts[] = {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"};
    for (const char* start : starts)
        for (int game = 0; game < 15; ++game) {
            init_board(start);
            for (int n = 0; n < 120; ++n) {
                gen();
                std::vector<move> legal;
                for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
                    const Snapshot before = Snapshot::take();
                    const move m = gen_dat[i].m;
                    if (makemove(m.b)) {
                        ASSERT_EQ(hash, scratch_hash());
                        takeback();
                        legal.push_back(m);
                    }
                    ASSERT_TRUE(Snapshot::take() == before) << move_text(m);
                }
                if (legal.empty() || mat_is_draw()) break;
                ASSERT_TRUE(makemove(legal[rng() % legal.size()].b));
                ply = 0; // a game move: the next list starts at the bottom again
                first_move[0] = 0;
            }
        }
}

TEST_F(Board, DoubleStepSetsEnPassantOnlyWhenATakerStands)
{
    init_board(START_FEN);
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(ep, -1);
    EXPECT_EQ(hash, scratch_hash());
    init_board("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(play("e2e4"));
    EXPECT_EQ(ep, sq("e3"));
    EXPECT_EQ(hash, scratch_hash());
    ASSERT_TRUE(play("d4e3"));
    EXPECT_EQ(piece[sq("e4")], EMPTY);
    EXPECT_EQ(bp, 8);
    EXPECT_EQ(wp, 7);
    takeback();
    EXPECT_EQ(piece[sq("e4")], PAWN);
    EXPECT_EQ(wp, 8);
}

TEST_F(Board, CastlingRules)
{
    struct Case {
        const char* fen;
        const char* move;
        bool allowed;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/4r3/4K2R w K - 0 1", "e1g1", false}, // in check
        {"4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", false}, // f1 attacked
        {"4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1c1", true},  // only b1 attacked
        {"4k3/8/8/8/8/8/3r4/R3K3 w Q - 0 1", "e1c1", false}, // d1 attacked
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", true},
        {"r3k3/8/8/8/8/8/8/2R1K3 b q - 0 1", "e8c8", false},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        const u64 key = hash;
        EXPECT_EQ(play(c.move), c.allowed) << c.fen;
        if (!c.allowed) {
            EXPECT_EQ(ply, 0);
            EXPECT_EQ(hply, 0);
            EXPECT_EQ(hash, key);
        }
    }
}

TEST_F(Board, CornerCaptureClearsTheRight)
{
    init_board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(play("a1a8"));
    EXPECT_EQ(castle, 1 | 4);
    EXPECT_EQ(hash, scratch_hash());
    ASSERT_TRUE(play("e8d7"));
    EXPECT_EQ(castle, 1);
}

TEST_F(Board, KnightPromotionMovesTheFiveCounters)
{
    init_board("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(play("b7b8n"));
    EXPECT_EQ(wn, 1);
    EXPECT_EQ(wpc, 1);
    EXPECT_EQ(wpiece, 315);
    EXPECT_EQ(wp, 0);
    EXPECT_EQ(wpawn, 0);
    takeback();
    EXPECT_EQ(wn, 0);
    EXPECT_EQ(wpc, 0);
    EXPECT_EQ(wpiece, 0);
    EXPECT_EQ(wp, 1);
    EXPECT_EQ(wpawn, 100);
}

TEST_F(Board, NullMoveAndMaterialDraw)
{
    init_board("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(play("e2e4"));
    const Snapshot before = Snapshot::take();
    makenullmove();
    EXPECT_EQ(ep, -1);
    EXPECT_EQ(hash, scratch_hash());
    takebacknullmove();
    EXPECT_TRUE(Snapshot::take() == before);

    init_board("4k3/8/8/8/8/8/8/4KB2 w - - 0 1");
    EXPECT_TRUE(mat_is_draw());
    init_board("4k3/8/8/8/8/8/8/4KR2 w - - 0 1");
    EXPECT_FALSE(mat_is_draw());
}

TEST_F(Board, KeysFreshPerSetUpAndEqualOnRepetition)
{
    init_board(START_FEN);
    const u64 first = hash;
    EXPECT_EQ(hash, scratch_hash());
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(play(m));
    EXPECT_EQ(hash, first);
    init_board(START_FEN);
    EXPECT_NE(hash, first);
}

TEST_F(Board, HashBlockSizes)
{
    const std::pair<int, unsigned> cases[] = {{1, 8192}, {2, 16384}, {3, 32768}, {4, 32768}};
    for (auto [mb, entries] : cases) {
        free_tt();
        init_ttable(mb);
        EXPECT_EQ(TT_size, entries) << mb;
        bool zero = true;
        for (std::size_t i = 0; i < std::size_t(TT_size) * TT_ENTRY_BYTES; ++i) zero = zero && hashREC[i] == 0;
        EXPECT_TRUE(zero);
    }
    hash_gen = 0xFFFF;
    age_hash();
    EXPECT_EQ(hash_gen, 0);
}

TEST(BoardDeath, FailedHashAllocationMessage)
{
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    // The message is printed by the child; check it through its standard output.
    const pid_t pid = fork();
    if (pid == 0) {
        tt_fail_next_alloc = true;
        init_ttable(2);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(out, "info string main memory was not successfully allocated\n");
}

class Fen : public PosketTest {};

TEST_F(Fen, ErrorsPrintTheirLinesAndSetUpTheStart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "too many white king"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "there's no white king"},
        {"4k2k/8/8/8/8/8/8/4K3 w - - 0 1", "too many dark king"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "there's no dark king"},
        {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/88/4K3 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/P3K3 w - - 0 1", "bad board field"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/8/4K2P w - - 0 1", "bad board field"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "bad side field"},
        {"4k3/8/8/8/8/8/8/4K3", "bad side field"},
    };
    for (auto [text, message] : cases) {
        ::testing::internal::CaptureStdout();
        init_board(text);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("info string fen error ") + message + "\ninfo string reset to orig board position\n")
            << text;
        char buf[128];
        get_fen(buf);
        EXPECT_STREQ(buf, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -") << text;
        EXPECT_EQ(hash, scratch_hash());
        EXPECT_TRUE(fen_refused) << text;
    }
    init_board(START_FEN);
    EXPECT_FALSE(fen_refused);
}

TEST_F(Fen, ReadsAndWrites)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq -"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", "7k/8/8/8/8/8/8/K7 w - -"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - -"}, // no taker
        {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pn3/8/8/8/4K3 w - -"},   // a knight made no double step
        {"4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/4n3/8/3Pp3/8/8/8/4K3 w - -"}, // its start square is taken
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "4k2r/8/8/8/8/8/8/4K3 b k -"},
    };
    for (const Case& c : cases) {
        init_board(c.in);
        char buf[128];
        get_fen(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
        EXPECT_EQ(hash, scratch_hash()) << c.in;
    }
    init_board("4k3/8/8/8/3pP3/8/8/4K3 b - e3 57 1");
    EXPECT_EQ(ep, 44);
    EXPECT_EQ(fifty, 57);
    EXPECT_EQ(wp, 1);
    EXPECT_EQ(bpawn, 100);
}

} // namespace
} // namespace posket::test
