// Syzygy probes against the shared 3- and 4-man tables: known results, and
// every table's WDL and DTZ values against the values of the successors.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>

#include "board/attacks.h"
#include "board/make_move.h"
#include "frontend/utilities.h"
#include "moves/generate.h"
#include "search/root_search.h"
#include "syzygy/probe.h"
#include "syzygy/registry.h"
#include "syzygy/tablebase.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "test_positions.h"

namespace velsun {
namespace {

namespace fs = std::filesystem;

const std::string SharedTables = enginetest::sharedDataDir() + "/syzygy";

int sign(int v) { return (v > 0) - (v < 0); }

// The legal successors of a position.
std::vector<Position> successors(const Position& pos, std::vector<Move>* moves = nullptr)
{
    ScoredMove list[MaxMoves];
    const int n = generateAll(pos, list);
    std::vector<Position> children;
    for (int i = 0; i < n; ++i) {
        Position child;
        if (makeMove(pos, child, static_cast<Move>(list[i] & 0xffff))) {
            children.push_back(child);
            if (moves)
                moves->push_back(static_cast<Move>(list[i] & 0xffff));
        }
    }
    return children;
}

// A random legal placement of the men of `name` (white first) with `side` to move.
bool randomPosition(const std::string& name, int side, std::mt19937& rng, Position& pos)
{
    char board[64];
    std::fill(board, board + 64, '.');
    bool black = false;
    for (char c : name) {
        if (c == 'v') {
            black = true;
            continue;
        }
        int sq;
        do
            sq = static_cast<int>(rng() % 64);
        while (board[sq] != '.' || (c == 'P' && (sq < 8 || sq >= 56)));
        board[sq] = black ? static_cast<char>(std::tolower(c)) : c;
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank)
            fen += '/';
    }
    fen += side == White ? " w - - 0 1" : " b - - 0 1";
    return readFen(pos, fen);
}

TEST(TablebaseRoot, ScoreArithmetic)
{
    struct Case {
        int dtz, rule50, score;
    } cases[] = {
        {15, 90, 47}, {10, 20, 31799}, {90, 10, 31799}, {95, 10, 47}, {150, 0, 2},
        {-10, 20, -31799}, {-10, 95, -47}, {-150, 0, -2}, {0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tbRootScoreOfDtz(c.dtz, c.rule50), c.score) << c.dtz << " at " << c.rule50;
}

TEST(TablebaseRoot, MovesKept)
{
    auto kept = [](std::vector<int> scores, int dtz, int rule50, bool repeated) {
        RootMove moves[16];
        for (std::size_t i = 0; i < scores.size(); ++i)
            moves[i] = RootMove{static_cast<std::uint32_t>(i + 1), scores[i], 0};
        const int n = tbKeepRootMoves(moves, static_cast<int>(scores.size()), dtz, rule50, repeated);
        EXPECT_EQ(moves[n].move, 0u);
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(moves[i].score);
        return out;
    };
    const std::vector<int> winning = {12, 11, 40, 79, 80, -3, 0};
    // Best 11 at counter 20 and no repetition: every win up to 79 plies stays.
    EXPECT_EQ(kept(winning, 10, 20, false), (std::vector<int>{11, 12, 40, 79}));
    EXPECT_EQ(kept(winning, 10, 20, true), (std::vector<int>{11}));
    EXPECT_EQ(kept(winning, 10, 90, false), (std::vector<int>{11}));
    // Losing: all moves while the fifty-move rule cannot save the game, else the longest.
    EXPECT_EQ(kept({-21, -15, -21}, -20, 0, false), (std::vector<int>{-21, -21, -15}));
    EXPECT_EQ(kept({-21, -15, -21}, -20, 60, false), (std::vector<int>{-21, -21}));
    // Drawn: the drawing moves.
    EXPECT_EQ(kept({0, 5, -3, 0}, 0, 0, false), (std::vector<int>{0, 0}));
}

class TablebaseProbe : public BoardTest {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!fs::exists(fs::path(SharedTables) / "KQvK.rtbw"))
            GTEST_SKIP() << "no shared tables in " << SharedTables;
        ::testing::internal::CaptureStdout();
        tbInit(SharedTables);
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        tbInit("");
        BoardTest::TearDown();
    }
    static int wdl(const std::string& fen)
    {
        int success = 0;
        const int v = probeWdl(fromFen(fen), success);
        EXPECT_NE(success, 0) << fen;
        return v;
    }
    static int dtz(const Position& pos)
    {
        int success = 0;
        const int v = probeDtz(pos, success);
        EXPECT_NE(success, 0) << writeFen(pos);
        return v;
    }
};

TEST_F(TablebaseProbe, KnownResults)
{
    struct Case {
        const char* fen;
        int wdl;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - -", 2},
        {"8/8/8/4k3/8/8/8/3QK3 b - -", -2},
        {"8/8/8/4k3/8/8/8/3RK3 b - -", -2},
        {"8/q7/8/4k3/8/8/8/7K w - -", -2},             // colours reversed
        {"4k3/8/4K3/4P3/8/8/8/8 w - -", 2},
        {"4k3/8/4K3/4P3/8/8/8/8 b - -", -2},
        {"k7/8/K7/P7/8/8/8/8 w - -", 0},
        {"8/8/8/8/8/2k5/8/KBN5 w - -", 2},             // bishop and knight mate
        {"8/8/8/8/8/4k3/8/KNN5 w - -", 0},             // two knights cannot force mate
        {"8/8/4k3/8/8/8/8/3RKr2 w - -", 2},            // the hanging rook is taken
        {"8/8/4k3/3r4/8/8/8/3RK3 w - -", 0},
        {"8/8/8/4k3/8/8/8/3qK3 w - -", 0},             // the king takes the queen: bare kings
        {"8/8/8/8/3k4/8/3P4/3K4 w - -", 0},            // king in front of the pawn
        {"8/8/8/8/4k3/8/8/R3K2r w - -", -2},           // in check, the rook on a1 falls
    };
    for (const Case& c : cases)
        EXPECT_EQ(wdl(c.fen), c.wdl) << c.fen;
}

TEST_F(TablebaseProbe, EnPassantRights)
{
    // Black just played d7-d5: exd6 wins; without the right the position is a draw.
    EXPECT_EQ(wdl("8/8/8/3pP3/2K1k3/8/8/8 w - d6"), 2);
    EXPECT_EQ(wdl("8/8/8/3pP3/2K1k3/8/8/8 w - -"), 0);
    EXPECT_EQ(wdl("8/3k4/8/6pP/7K/8/8/8 w - g6"), 2);
    EXPECT_EQ(wdl("8/3k4/8/6pP/7K/8/8/8 w - -"), 0);
    int success = 0;
    EXPECT_EQ(probeDtz(fromFen("8/8/8/3pP3/2K1k3/8/8/8 w - d6"), success), 1);  // the capture zeroes
    EXPECT_EQ(success, 1);
}

// Plies to mate of the side to move within `plies` (odd), by a plain search; 0 when none.
int matePlies(const Position& pos, int plies)
{
    for (int n = 1; n <= plies; n += 2) {
        std::function<bool(const Position&, int)> wins = [&](const Position& p, int left) -> bool {
            for (const Position& child : successors(p)) {
                const std::vector<Position> replies = successors(child);
                if (replies.empty()) {
                    if (isInCheck(child, child.sideToMove()))
                        return true;
                    continue;
                }
                if (left < 3)
                    continue;
                bool all = true;
                for (const Position& r : replies)
                    if (!wins(r, left - 2)) {
                        all = false;
                        break;
                    }
                if (all)
                    return true;
            }
            return false;
        };
        if (wins(pos, n))
            return n;
    }
    return 0;
}

// Short mates counted by a search of our own: the DTZ of KQvK and KRvK is the distance to mate.
TEST_F(TablebaseProbe, DtzOfShortMates)
{
    std::mt19937 rng(4);
    int found[4] = {};
    ::testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 4000 && (found[1] < 3 || found[3] < 3); ++attempt) {
        Position pos;
        if (!randomPosition(attempt & 1 ? "KRvK" : "KQvK", White, rng, pos))
            continue;
        const int m = matePlies(pos, 3);
        if (!m || found[m] >= 3)
            continue;
        ++found[m];
        EXPECT_EQ(dtz(pos), m) << writeFen(pos);
        int success = 0;
        EXPECT_EQ(probeWdl(pos, success), 2);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(found[1], 3);
    EXPECT_EQ(found[3], 3);
}

// Every table: the WDL value of random positions is the best of their
// successors' values, and the DTZ value agrees with the WDL value and with
// the successors' DTZ values.
TEST_F(TablebaseProbe, AgreesWithSuccessors)
{
    std::mt19937 rng(12345);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(SharedTables))
        if (f.path().extension() == ".rtbw")
            names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 35u);
    int checkedDtz = 0, offByOne = 0;
    ::testing::internal::CaptureStderr();
    for (const std::string& name : names) {
        int done = 0;
        for (int attempt = 0; done < 200 && attempt < 3000; ++attempt) {
            Position pos;
            if (!randomPosition(name, attempt & 1, rng, pos))
                continue;
            ++done;
            const std::string fen = writeFen(pos);
            int success = 0;
            const int v = probeWdl(pos, success);
            ASSERT_NE(success, 0) << fen;
            const std::vector<Position> children = successors(pos);
            int best = children.empty() ? (isInCheck(pos, pos.sideToMove()) ? -1 : 0) : -1;
            for (const Position& child : children) {
                const int c = probeWdl(child, success);
                ASSERT_NE(success, 0) << writeFen(child);
                best = std::max(best, -sign(c));
            }
            EXPECT_EQ(sign(v), best) << name << " " << fen;
            if (v == 0 || children.empty())
                continue;
            const int d = dtz(pos);
            EXPECT_EQ(sign(d), sign(v)) << fen;
            EXPECT_EQ(std::abs(d) > 100, std::abs(v) == 1) << fen << " dtz " << d;
            // The DTZ of the best successor.
            int expected = v > 0 ? 1000 : 0;
            for (const Position& child : children) {
                int s = 0;
                const int cw = probeWdl(child, s);
                int value;
                if (child.rule50 == 0)
                    value = v > 0 ? (cw < 0 ? (cw == -2 ? 1 : 101) : 1000) : (cw == 2 ? -1 : -101);
                else {
                    const int cd = dtz(child);
                    value = cd == 0 ? (v > 0 ? 1000 : 0) : -cd + (cd < 0 ? 1 : -1);
                }
                if (v > 0)
                    expected = std::min(expected, value > 0 ? value : 1000);
                else
                    expected = std::min(expected, value);
            }
            ++checkedDtz;
            // Tables that store distances in moves may be a ply off.
            if (d != expected) {
                ++offByOne;
                EXPECT_EQ(std::abs(d - expected), 1) << name << " " << fen << " dtz " << d << " successors " << expected;
            }
        }
        EXPECT_EQ(done, 200) << name;
    }
    ::testing::internal::GetCapturedStderr();
    std::printf("dtz checked %d, off by one %d\n", checkedDtz, offByOne);
}

TEST_F(TablebaseProbe, RootProbesKeepTheWin)
{
    const Position root = fromFen("8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
    RootMove moves[MaxRootMoves + 2];
    int score = 0;
    const int n = rootProbe(root, moves, score);
    ASSERT_GT(n, 0);
    EXPECT_EQ(score, 31799);
    for (int i = 0; i < n; ++i) {
        Position child;
        ASSERT_TRUE(makeMove(root, child, static_cast<Move>(moves[i].move)));
        EXPECT_EQ(-wdl(writeFen(child)), 2);
        EXPECT_GT(moves[i].score, 0);
        if (i) {
            EXPECT_LE(moves[i - 1].score, moves[i].score);
        }
    }
    // Qd4+ and the like hang the queen: not kept.
    EXPECT_LT(n, static_cast<int>(successors(root).size()));

    // Without the DTZ file the root probe fails and the WDL one keeps the wins.
    enginetest::ScratchDir scratch;
    fs::copy_file(fs::path(SharedTables) / "KQvK.rtbw", scratch.path() / "KQvK.rtbw");
    ::testing::internal::CaptureStdout();
    tbInit(scratch.path().string());
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rootProbe(root, moves, score), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rootProbeWdl(root, moves, score), n);
    EXPECT_EQ(score, 31799);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(moves[i].score, 2);
    EXPECT_EQ(moves[n].move, 0u);
}

// Every data block of every shared file holds the values its size-table entry counts.
TEST_F(TablebaseProbe, EveryBlockOfTheSharedFiles)
{
    std::mt19937 rng(1);
    int files = 0;
    for (const auto& f : fs::directory_iterator(SharedTables)) {
        const std::string name = f.path().stem().string();
        Position pos;
        ::testing::internal::CaptureStderr();
        while (!randomPosition(name, White, rng, pos)) {
        }
        ::testing::internal::GetCapturedStderr();
        TbEntry* entry = tbLookup(pos.materialKey);
        ASSERT_NE(entry, nullptr) << name;
        std::vector<std::pair<const ByteView*, const PairsData*>> tables;
        std::unique_ptr<DtzEntry> dz;
        if (f.path().extension() == ".rtbw") {
            ASSERT_TRUE(tbMapWdl(*entry, pos)) << name;
            for (int file = 0; file < (entry->hasPawns ? 4 : 1); ++file)
                for (int side = 0; side < (entry->split ? 2 : 1); ++side)
                    tables.push_back({&entry->view, &entry->tables[file][side].pairs});
        } else {
            dz = tbMapDtz(pos);
            ASSERT_NE(dz, nullptr) << name;
            for (int file = 0; file < (entry->hasPawns ? 4 : 1); ++file)
                tables.push_back({&dz->view, &dz->tables[file].pairs});
        }
        for (const auto& [view, d] : tables) {
            if (d->constant)
                continue;
            const std::uint8_t* sizes = view->data + d->sizesAt;
            for (std::uint32_t b = 0; b < d->realBlocks; ++b) {
                const std::uint32_t last = sizes[2 * b] | sizes[2 * b + 1] << 8;
                ASSERT_GE(tbDecodeInBlock(*view, *d, b, last), 0) << name << f.path().extension() << " block " << b;
            }
        }
        ++files;
    }
    EXPECT_EQ(files, 70);
}

// Our own retrograde solution of king and queen or rook against king: the
// result of every position by iterating to a fixed point.
class HeavyPieceEnding {
public:
    explicit HeavyPieceEnding(bool queen) : queen_(queen) { solve(); }
    // 1 win for White, 0 draw, -1 illegal; `black` to move.
    int result(int wk, int bk, int piece, bool black) const { return value_[index(wk, bk, piece, black)]; }

private:
    static int index(int wk, int bk, int p, bool black) { return ((wk * 64 + bk) * 64 + p) * 2 + black; }
    static bool near(int a, int b) { return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1; }
    static bool onBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
    // Squares the piece on `p` reaches, stopping at `block1`, `block2` (not included).
    void reach(int p, int block1, int block2, std::vector<int>& out) const
    {
        out.clear();
        static const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (int d = 0; d < (queen_ ? 8 : 4); ++d) {
            const int df = steps[d][0], dr = steps[d][1];
            for (int f = (p & 7) + df, r = (p >> 3) + dr; onBoard(f, r); f += df, r += dr) {
                const int sq = r * 8 + f;
                if (sq == block1 || sq == block2)
                    break;
                out.push_back(sq);
            }
        }
    }
    // Whether the piece on `p` attacks `sq`, the white king on `wk` blocking.
    bool attacked(int sq, int p, int wk) const
    {
        const int df = (sq & 7) - (p & 7), dr = (sq >> 3) - (p >> 3);
        if (sq == p || (df && dr && (!queen_ || std::abs(df) != std::abs(dr))))
            return false;
        const int step = (dr > 0) - (dr < 0);
        const int stepF = (df > 0) - (df < 0);
        for (int s = p + 8 * step + stepF; s != sq; s += 8 * step + stepF)
            if (s == wk)
                return false;
        return true;
    }
    void solve()
    {
        value_.assign(64 * 64 * 64 * 2, -1);
        std::vector<int> candidates;
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int p = 0; p < 64; ++p) {
                    if (wk == bk || wk == p || bk == p || near(wk, bk))
                        continue;
                    value_[index(wk, bk, p, true)] = 0;
                    if (!attacked(bk, p, wk))
                        value_[index(wk, bk, p, false)] = 0;
                }
        for (bool changed = true; changed;) {
            changed = false;
            std::vector<int> squares;
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int p = 0; p < 64; ++p) {
                        if (value_[index(wk, bk, p, true)] == 0) {
                            bool any = false, escape = false;
                            for (int k = 0; k < 64 && !escape; ++k) {
                                if (!near(k, bk) || k == bk || near(k, wk) || (k != p && attacked(k, p, wk)))
                                    continue;
                                any = true;
                                escape = k == p || value_[index(wk, k, p, false)] != 1;
                            }
                            if (!any ? attacked(bk, p, wk) : !escape) {
                                value_[index(wk, bk, p, true)] = 1;
                                changed = true;
                            }
                        }
                        if (value_[index(wk, bk, p, false)] == 0) {
                            bool win = false;
                            for (int k = 0; k < 64 && !win; ++k)
                                if (near(k, wk) && k != wk && k != p && !near(k, bk))
                                    win = value_[index(k, bk, p, true)] == 1;
                            reach(p, wk, bk, squares);
                            for (int to : squares)
                                win = win || value_[index(wk, bk, to, true)] == 1;
                            if (win) {
                                value_[index(wk, bk, p, false)] = 1;
                                changed = true;
                            }
                        }
                    }
        }
    }
    bool queen_;
    std::vector<std::int8_t> value_;
};

// The tables agree with our own solution on every legal KQvK and KRvK position.
TEST_F(TablebaseProbe, AgreesWithOwnSolution)
{
    for (bool queen : {true, false}) {
        const HeavyPieceEnding own(queen);
        int compared = 0;
        ::testing::internal::CaptureStderr();
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int p = 0; p < 64; p += 1 + (wk + bk) % 3)  // every position of a third of the piece squares
                    for (bool black : {false, true}) {
                        const int expected = own.result(wk, bk, p, black);
                        if (expected < 0)
                            continue;
                        std::string rows[8] = {"11111111", "11111111", "11111111", "11111111",
                                               "11111111", "11111111", "11111111", "11111111"};
                        rows[7 - wk / 8][wk % 8] = 'K';
                        rows[7 - bk / 8][bk % 8] = 'k';
                        rows[7 - p / 8][p % 8] = queen ? 'Q' : 'R';
                        std::string fen = rows[0];
                        for (int r = 1; r < 8; ++r)
                            fen += "/" + rows[r];
                        Position pos;
                        ASSERT_TRUE(readFen(pos, fen + (black ? " b - -" : " w - -"))) << fen;
                        int success = 0;
                        const int v = probeWdl(pos, success);
                        ASSERT_EQ(success != 0, true) << fen;
                        ASSERT_EQ(sign(v), black ? -expected : expected) << fen << (black ? " b" : " w");
                        ++compared;
                    }
        ::testing::internal::GetCapturedStderr();
        EXPECT_GT(compared, 100000);
    }
}

// Over UCI: the root probe keeps a winning move, the search reports the
// table result and its table hits; without "Use Syzygy" no table is read.
TEST_F(TablebaseProbe, RootProbeOverUci)
{
    enginetest::EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("velsun")));
    engine.send("setoption name SyzygyPath value " + SharedTables);
    ASSERT_TRUE(engine.expect("info string Probing tablebases up to 4-man."));
    const std::string fen = "8/8/8/4k3/8/8/8/3QK3 w - - 0 1";
    auto search = [&](const std::string& position, const std::string& scorePattern, const std::string& hitsPattern) {
        engine.send("position fen " + position);
        engine.send("go depth 3");
        const auto best = engine.expectPrefix("bestmove ");
        EXPECT_TRUE(best.has_value());
        bool reported = false;
        for (const std::string& line : engine.before())
            if (line.find(" pv ") != std::string::npos) {
                EXPECT_TRUE(std::regex_search(line, std::regex(" score " + scorePattern + " "))) << line;
                EXPECT_TRUE(std::regex_search(line, std::regex(" tbhits " + hitsPattern + " "))) << line;
                reported = true;
            }
        EXPECT_TRUE(reported);
        return best ? best->substr(9, 4) : std::string();
    };
    const std::string best = search(fen, "mate 1000", "[1-9][0-9]*");
    Position child;
    ASSERT_TRUE(applyMoveText(fromFen(fen), child, best)) << best;
    EXPECT_EQ(-wdl(writeFen(child)), 2) << best;

    // A win in 15 plies after 88 king moves back and forth (the FEN's counter is
    // not read): the fifty-move rule spoils it unless switched off.
    std::mt19937 rng(2);
    Position late;
    std::string shuffle;
    ::testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 20000 && shuffle.empty(); ++attempt) {
        if (!randomPosition("KRvK", White, rng, late) || dtz(late) != 15)
            continue;
        // Four king moves that lead back to the position.
        std::vector<Move> first;
        const std::vector<Position> after = successors(late, &first);
        for (std::size_t i = 0; i < first.size() && shuffle.empty(); ++i) {
            if (movedPieceType(late, first[i]) != King)
                continue;
            std::vector<Move> second;
            const std::vector<Position> replies = successors(after[i], &second);
            for (std::size_t j = 0; j < second.size() && shuffle.empty(); ++j) {
                const Move back1 = makeMoveWord(moveTo(first[i]), moveFrom(first[i]));
                const Move back2 = makeMoveWord(moveTo(second[j]), moveFrom(second[j]));
                Position p3, p4;
                if (makeMove(replies[j], p3, back1) && makeMove(p3, p4, back2) && p4.key == late.key)
                    for (int k = 0; k < 22; ++k)
                        for (Move m : {first[i], second[j], back1, back2})
                            shuffle += " " + moveToText(m);
            }
        }
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(shuffle.empty());
    const std::string lateGame = writeFen(late) + " 0 1 moves" + shuffle;
    search(lateGame, "cp 48", "[1-9][0-9]*");  // (200 - 15 - 88) / 2
    engine.send("setoption name Syzygy 50 Move Rule value false");
    search(lateGame, "mate 1000", "[1-9][0-9]*");

    // "searchmoves" holds also with the root tables: a move that hangs the rook
    // is searched (a draw), and a king move of the list is found winning.
    engine.send("setoption name Syzygy 50 Move Rule value true");
    const std::string rook = "8/8/8/4k3/8/8/8/3R3K w - - 0 1";
    engine.send("position fen " + rook);
    engine.send("go depth 3 searchmoves d1d5");
    auto only = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->substr(0, 13), "bestmove d1d5") << *only;
    engine.send("go depth 3 searchmoves d1d5 h1g1");
    auto either = engine.expectPrefix("bestmove ");
    ASSERT_TRUE(either);
    EXPECT_EQ(either->substr(0, 13), "bestmove h1g1") << *either;

    engine.send("setoption name Use Syzygy value false");
    search(fen, "(cp|mate) -?[0-9]+", "0");
}

// Two engine processes with the shared book and tables play a game from the
// start and one from a four-man ending; every move is legal.
TEST_F(TablebaseProbe, GamesWithBookAndTables)
{
    const std::string book = enginetest::sharedDataDir() + "/polyglot/performance.bin";
    if (!fs::exists(book))
        GTEST_SKIP() << "no shared book";
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess engines[2];
    for (auto& engine : engines) {
        ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, scratch.path().string()));
        engine.send("setoption name Book File value " + book);
        engine.send("setoption name SyzygyPath value " + SharedTables);
        ASSERT_TRUE(engine.expect("info string Probing tablebases up to 4-man."));
    }
    for (const std::string& start : {std::string(), std::string("8/8/4k3/8/2p5/8/8/1R2K3 w - - 0 1")}) {
        Position pos;
        ASSERT_TRUE(readFen(pos, start));
        std::string moves;
        int ply = 0, bookMoves = 0;
        for (; ply < 80 && !successors(pos).empty(); ++ply) {
            enginetest::EngineProcess& engine = engines[ply & 1];
            engine.send((start.empty() ? "position startpos" : "position fen " + start) +
                        (moves.empty() ? "" : " moves" + moves));
            engine.send("go movetime 20");
            const auto best = engine.expectPrefix("bestmove ");
            ASSERT_TRUE(best) << "ply " << ply;
            for (const std::string& line : engine.before())
                bookMoves += line.rfind("info string book move", 0) == 0;
            const std::string move = best->substr(9, best->find(' ', 9) == std::string::npos ? std::string::npos : best->find(' ', 9) - 9);
            Position next;
            ASSERT_TRUE(applyMoveText(pos, next, move)) << "ply " << ply << ": " << *best << " after" << moves;
            pos = next;
            pos.previous = nullptr;
            moves += " " + move;
        }
        EXPECT_TRUE(ply >= 80 || successors(pos).empty()) << moves;
        if (start.empty()) {
            EXPECT_GT(bookMoves, 0);
        }
    }
}

} // namespace
} // namespace velsun
