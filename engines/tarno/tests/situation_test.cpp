// Situation files (store, load, the checks that refuse a file) and what-if
// runs, in-process and through the program.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/situation.h"
#include "search/time_control.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using namespace std::chrono_literals;

// Start-up is quick, but slow under a thread sanitizer on a loaded machine.
constexpr std::chrono::seconds kStartUp{90};
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The full key of a position reached by moves from a FEN.
std::pair<std::int32_t, std::int32_t> KeyAfter(const char* fen, const std::vector<const char*>& moves)
{
    std::unique_ptr<Board> b = test::NewBoard();
    b->SetPosition(fen);
    for (const char* m : moves)
        DoMove(*b, ParseMove(*b, m));
    b->CompleteKey();
    return {static_cast<std::int32_t>(b->Current().fullKeyHigh), static_cast<std::int32_t>(b->Current().fullKeyLow)};
}

class SituationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        search = &SearchPool(0);
        search->Initialize(1);
        search->SetOutputAdapter(nullptr);
        search->SetStoreSituation(false);
        searchSettings.stopFlag = 0;
        searchSettings.maxBookPly = 0;
        searchSettings.cpuCount = 1;
        timeControl.pondering = false;
        timeControl.ownTime = 0;
        search->SetMaxDepth(3);
    }
    void TearDown() override
    {
        search->SetStoreSituation(false);
        search->SetHashSize(1);
        ResetSharedPositionState();
    }
    void Play(const std::vector<const char*>& moves)
    {
        for (const char* m : moves)
            ASSERT_NE(search->PlayMove(m, false), kIllegalMove) << m;
    }
    std::int64_t Think()
    {
        searchSettings.stopFlag = 0;
        search->Think();
        return search->TotalNodes();
    }
    // A situation after a search, stored under `name`; its bytes.
    std::string StoreAfterAGame(const std::string& name)
    {
        Play({"e2e4", "e7e5"});
        Think();
        Play({"g1f3", "b8c6"});
        search->StoreSituation(name.c_str());
        return enginetest::ScratchDir::read(name);
    }
    struct State {
        std::string fen;
        int plies;
        std::int64_t slots;
        bool operator==(const State&) const = default;
    };
    State Now() const { return {search->GetFen().Text(), gameKeyHistory.gamePlyCount, hashTable.SlotCount()}; }

    enginetest::ScratchDir dir{enginetest::ScratchDir::Enter::yes};
    PonderSearch* search = nullptr;
};

void PutWord(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
}

std::uint32_t GetWord(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST_F(SituationTest, RestoredSituationRepeatsTheSearch)
{
    std::string bytes = StoreAfterAGame(kSituationFile);
    ASSERT_FALSE(bytes.empty());
    State stored = Now();
    std::int64_t nodes = Think();

    // Another game, another table and other counters.
    search->NewGame();
    Play({"d2d4", "d7d5", "c2c4"});
    Think();
    search->WhatIf("", false, true);
    EXPECT_EQ(search->TotalNodes(), nodes);
    EXPECT_EQ(Now(), stored);
    EXPECT_TRUE(whatIfState.words.empty());
}

TEST_F(SituationTest, TableComesBackWithTheStoredSize)
{
    StoreAfterAGame("s.bin");
    std::int64_t slots = hashTable.SlotCount();
    search->SetHashSize(2);
    ASSERT_NE(hashTable.SlotCount(), slots);
    ASSERT_TRUE(search->LoadSituation("s.bin"));
    EXPECT_EQ(hashTable.SlotCount(), slots);
    EXPECT_EQ(test::CheckBoardInvariants(search->board), "");
}

TEST_F(SituationTest, PieceListOrderIsAdopted)
{
    std::string bytes = StoreAfterAGame("s.bin");
    // Swap the first two white pawns of item 8 (pieceSquares of code 1).
    const std::size_t squares = bytes.size() - 4 * 13 * 16;
    std::uint32_t a = GetWord(bytes, squares + 4 * 16), b = GetWord(bytes, squares + 4 * 17);
    PutWord(bytes, squares + 4 * 16, b);
    PutWord(bytes, squares + 4 * 17, a);
    dir.write("s.bin", bytes);
    ASSERT_TRUE(search->LoadSituation("s.bin"));
    EXPECT_EQ(search->board.pieceSquares[16], static_cast<std::int32_t>(b));
    EXPECT_EQ(search->board.pieceSquares[17], static_cast<std::int32_t>(a));
    EXPECT_EQ(test::CheckBoardInvariants(search->board), "");
}

TEST_F(SituationTest, FilesThatDoNotFitAreRefused)
{
    const std::string good = StoreAfterAGame("s.bin");
    const std::size_t length = GetWord(good, 0);
    const std::size_t count = 4 + length + 1, movesAt = count + 4, slotsAt = movesAt + 8000;
    const std::size_t listsAt = good.size() - 4 * (1 + 13 + 13 * 16);
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto with = [&good](std::size_t at, std::uint32_t v) {
        std::string b = good;
        PutWord(b, at, v);
        return b;
    };
    const Case cases[] = {
        {"truncated by a byte", good.substr(0, good.size() - 1)},
        {"cut inside the text", good.substr(0, 10)},
        {"empty", ""},
        {"one byte too many", good + "x"},
        {"text longer than the file", with(0, 0x7fffffff)},
        {"negative text length", with(0, 0xffffffff)},
        {"more moves than a game", with(count, 1001)},
        {"an illegal move", with(movesAt + 4, GetWord(good, movesAt))},
        {"a move more than recorded", with(count, 5)},
        {"odd table size", with(slotsAt, GetWord(good, slotsAt) - 1)},
        {"table larger than the file", with(slotsAt, GetWord(good, slotsAt) * 2)},
        {"other pieces", with(listsAt + 4 * (14 + 16), 0)},
        {"another piece count", with(listsAt + 4 * 2, 7)},
    };
    search->NewGame();
    Play({"d2d4"});
    const State before = Now();
    for (const Case& c : cases) {
        dir.write("bad.bin", c.bytes);
        EXPECT_FALSE(search->LoadSituation("bad.bin")) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        EXPECT_EQ(test::CheckBoardInvariants(search->board), "") << c.what;
    }
    EXPECT_FALSE(search->LoadSituation("missing.bin"));
    EXPECT_EQ(Now(), before);
    // A what-if run with nothing to restore stops there.
    search->WhatIf("e2e4", false, true);
    EXPECT_EQ(Now(), before);
}

TEST_F(SituationTest, StoringWritesNoTemporaryFileBehind)
{
    search->StoreSituation("s.bin");
    EXPECT_TRUE(std::filesystem::exists("s.bin"));
    EXPECT_FALSE(std::filesystem::exists("s.bin.tmp"));
    search->StoreSituation("no/such/folder/s.bin"); // nothing happens
    EXPECT_FALSE(std::filesystem::exists("no/such/folder/s.bin.tmp"));
}

TEST_F(SituationTest, WhatIfWords)
{
    struct Case {
        const char* fen;
        const char* text;
        std::vector<const char*> played;
        const char* keyFen; // the position the key belongs to, when not the moves' end
    };
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "g1f3 g8f6 f3g1 f6g8 ";
    const Case cases[] = {
        {kStart, "e2e4 e7e5", {"e2e4", "e7e5"}, nullptr},
        {kStart, "nm", {}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
        {kStart, "e2e4 nm d2d4", {}, "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 1"},
        {kStart, "zz99 e2e4", {}, nullptr},
        {kStart, "e2e4 zz99 e7e5", {"e2e4"}, nullptr},
        {kStart, "e2e5", {}, nullptr},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "nm e1e2", {}, nullptr}, // no null move in check
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(search->SetPosition(c.fen));
        const State before = Now();
        search->WhatIf(c.text, false, false);
        auto key = c.keyFen ? KeyAfter(c.keyFen, {}) : KeyAfter(c.fen, c.played);
        EXPECT_EQ(whatIfState.keyHigh, key.first) << c.text;
        EXPECT_EQ(whatIfState.keyLow, key.second) << c.text;
        EXPECT_EQ(Now(), before) << c.text << ": the game is unchanged";
        EXPECT_FALSE(whatIfState.running);
    }
    ASSERT_TRUE(search->SetPosition(kStart));
    search->WhatIf(many.c_str(), false, false);
    EXPECT_EQ(whatIfState.words.size(), 99u);
    EXPECT_EQ(test::CheckBoardInvariants(search->board), "");
}

// Through the program: the what-if line, and a stored situation searched
// again by a fresh engine.
TEST(SituationProgramTest, WhatIfLineAndStoredSituation)
{
    enginetest::ScratchDir dir;
    auto start = [&dir](enginetest::EngineProcess& e) {
        ASSERT_TRUE(e.start(enginetest::programPath("tarno"), {"/book", "off", "/hash", "1"}, dir.path().string()));
        e.send("uci");
        ASSERT_TRUE(e.expect("uciok", kStartUp));
    };
    auto lastNodes = [](const std::vector<std::string>& lines) {
        std::regex depth5("info depth 5 .* nodes ([0-9]+) tbhits .*");
        std::smatch m;
        std::string n;
        for (const auto& l : lines)
            if (std::regex_match(l, m, depth5))
                n = m[1];
        return n;
    };
    enginetest::EngineProcess a;
    start(a);
    auto key = KeyAfter(kStart, {"e2e4", "e7e5"});
    a.send("whatif e2e4 e7e5");
    ASSERT_TRUE(a.expect("[HI:" + std::to_string(key.first) + ";HC:" + std::to_string(key.second) + "]"));
    a.send("setoption name StorePosition value true");
    a.send("position startpos moves e2e4");
    a.send("go depth 4");
    ASSERT_TRUE(a.expectPrefix("bestmove "));
    a.send("position startpos moves e2e4 e7e5");
    a.send("go depth 5");
    ASSERT_TRUE(a.expectPrefix("bestmove "));
    std::string stored = lastNodes(a.before());
    ASSERT_FALSE(stored.empty());
    long depth5Lines = std::count_if(a.before().begin(), a.before().end(),
                                     [](const std::string& l) { return l.rfind("info depth 5 ", 0) == 0; });
    ASSERT_TRUE(std::filesystem::exists(dir.file("TarnoSituation2.bin")));
    std::filesystem::copy_file(dir.file("TarnoSituation2.bin"), dir.file("TarnoSituation.bin"));

    enginetest::EngineProcess b; // fresh; its default depth limit is 5
    start(b);
    b.send("whatifh");
    ASSERT_TRUE(b.expect("Situation file loaded : TarnoSituation.bin"));
    ASSERT_TRUE(b.expectPrefix("[HI:"));
    // The run goes on on the search thread: the same search gives the same depth-5 lines.
    std::vector<std::string> run;
    for (long k = 0; k < depth5Lines; ++k) {
        auto line = b.expectPrefix("info depth 5 ");
        ASSERT_TRUE(line) << k;
        run.push_back(*line);
    }
    EXPECT_EQ(lastNodes(run), stored);

    // A truncated file is refused and the engine goes on.
    std::string bytes = enginetest::ScratchDir::read(dir.file("TarnoSituation.bin"));
    dir.write("TarnoSituation.bin", bytes.substr(0, bytes.size() / 2));
    b.send("whatifh e2e4");
    ASSERT_TRUE(b.expectPrefix("Error: situation file TarnoSituation.bin refused"));
    b.send("isready");
    ASSERT_TRUE(b.expect("readyok"));
    EXPECT_FALSE(b.before().size() > 0 && b.before().front().rfind("[HI:", 0) == 0);
}

} // namespace
} // namespace tarno
