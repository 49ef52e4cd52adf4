#include "testing/bad_positions.h"

#include <gtest/gtest.h>

namespace {

using enginetest::BadPositionsConfig;

std::map<std::string, std::string> failures(const BadPositionsConfig& config, std::set<std::string>* skipped = nullptr)
{
    std::map<std::string, std::string> failed;
    for (const auto& c : config.chess960 ? enginetest::chess960Cases() : enginetest::badPositionCases()) {
        auto result = enginetest::runBadPosition(config, c);
        if (result.skipped && skipped)
            skipped->insert(c.name);
        else if (!result.passed)
            failed[c.name] = result.report;
    }
    return failed;
}

BadPositionsConfig fake(std::vector<std::string> faults)
{
    BadPositionsConfig config;
    config.program = enginetest::programPath("stress_fake_engine");
    config.args = std::move(faults);
    return config;
}

BadPositionsConfig fakeXboard(std::vector<std::string> faults)
{
    BadPositionsConfig config = fake(std::move(faults));
    config.protocol = enginetest::BadPositionsProtocol::xboard;
    config.quietWindow = enginetest::Milliseconds(50); // the fake answers at once
    return config;
}

// Whether "edit" cannot send the case's board (a malformed one).
bool notByEdit(const enginetest::BadPositionCase& c)
{
    auto sent = enginetest::xboardBadPosition(c);
    return !sent.fen.empty() && !enginetest::xboardEditCommands(sent.fen);
}

// Whether the case's board (not its moves) is one the rules refuse.
bool boardRefused(const enginetest::BadPositionCase& c)
{
    auto sent = enginetest::xboardBadPosition(c);
    return !sent.fen.empty() && !enginetest::chess::readFen(sent.fen);
}

TEST(BadPositions, EachCaseIsRefusedByTheRulesOrAPositionTheyTake)
{
    for (const auto& c : enginetest::badPositionCases()) {
        std::string why;
        auto position = enginetest::chess::fromUciPosition(c.position, &why);
        EXPECT_EQ(!position, c.refused) << c.name << ": " << why;
        if (position) {
            EXPECT_FALSE(enginetest::chess::legalMoves(*position).empty()) << c.name;
        }
    }
}

TEST(BadPositions, AnEngineThatRefusesWithBestmove0000OrPlaysThePositionPasses)
{
    auto failed = failures(fake({}));
    for (const auto& [name, report] : failed)
        ADD_FAILURE() << name << ": " << report;
}

TEST(BadPositions, AMoveOfAnotherPositionFailsEachRefusedCase)
{
    auto failed = failures(fake({"--start-when-refused"}));
    for (const auto& c : enginetest::badPositionCases()) {
        ASSERT_EQ(failed.count(c.name), c.refused ? 1u : 0u) << c.name;
        if (c.refused) {
            EXPECT_NE(failed[c.name].find("a refused position answered with a move: \"bestmove "), std::string::npos)
                << failed[c.name];
        }
    }
}

TEST(BadPositions, AnEngineThatEndsOnARefusedPositionFailsEachSuchCase)
{
    const struct {
        std::vector<std::string> faults;
        const char* text;
        bool (*ends)(const enginetest::BadPositionCase&);
    } runs[] = {
        {{"--exit-when-refused"}, "the engine exited with code 255",
         [](const enginetest::BadPositionCase& c) { return c.refused; }},
        // 2,047 plies and more make lines of over 10,000 characters.
        {{"--line-limit", "9998"}, "the engine exited with code 0",
         [](const enginetest::BadPositionCase& c) { return c.position.size() > 9998; }},
    };
    for (const auto& run : runs) {
        auto failed = failures(fake(run.faults));
        for (const auto& c : enginetest::badPositionCases()) {
            ASSERT_EQ(failed.count(c.name), run.ends(c) ? 1u : 0u) << run.faults.front() << ": " << c.name;
            if (run.ends(c)) {
                EXPECT_NE(failed[c.name].find(run.text), std::string::npos) << failed[c.name];
            }
        }
    }
}

// The length of a case's move list.
std::size_t movesOf(const enginetest::BadPositionCase& c)
{
    return enginetest::xboardBadPosition(c).moves.size();
}

TEST(BadPositions, ALongMoveListIsPlayedWholeOrRefusedButNeverCut)
{
    const struct {
        std::vector<std::string> args;
        std::set<std::size_t> failing; // the lengths of the long lists that fail
    } runs[] = {
        {{}, {}},                       // played whole
        {{"--refuse-moves", "1000"}, {}}, // refused beyond 1,000 moves
        // Cut: the answer is for another position (for the other side where
        // an odd number of moves is dropped); a cut of whole rounds of the
        // knights' four moves leaves the same position.
        {{"--cut-moves", "2047"}, {2048, 3000}},
        {{"--cut-moves", "999"}, {1000, 1001, 2048, 3000}},
    };
    for (const auto& run : runs) {
        auto failed = failures(fake(run.args));
        for (const auto& c : enginetest::badPositionCases()) {
            const bool fails = c.mayRefuse && run.failing.count(movesOf(c)) > 0;
            ASSERT_EQ(failed.count(c.name), fails ? 1u : 0u) << run.args.front() << ": " << c.name << ": " << failed[c.name];
            if (fails) {
                EXPECT_NE(failed[c.name].find("is no legal move of the position sent"), std::string::npos) << failed[c.name];
            }
        }
    }
}

TEST(BadPositions, ARefusalOfAPositionThatMustBePlayedFails)
{
    // Refusing every list of more than one move: right only for the long lists
    // and the positions the rules refuse.
    auto failed = failures(fake({"--refuse-moves", "1"}));
    for (const auto& c : enginetest::badPositionCases()) {
        const bool fails = !c.refused && !c.mayRefuse && movesOf(c) > 1;
        ASSERT_EQ(failed.count(c.name), fails ? 1u : 0u) << c.name << ": " << failed[c.name];
        if (fails) {
            EXPECT_NE(failed[c.name].find("\"bestmove 0000\" is no legal move of the position sent"), std::string::npos)
                << failed[c.name];
        }
    }
}

TEST(BadPositions, AnEngineThatEndsAtIsreadyAfterARefusalFailsEachRefusedCase)
{
    auto failed = failures(fake({"--isready-ends-refused"}));
    for (const auto& c : enginetest::badPositionCases()) {
        ASSERT_EQ(failed.count(c.name), c.refused ? 1u : 0u) << c.name << ": " << failed[c.name];
        if (c.refused) {
            EXPECT_EQ(failed[c.name].rfind("the engine exited with code 1 at \"isready\" after the refusal\n", 0), 0u)
                << failed[c.name];
        }
    }
}

TEST(BadPositionsXboard, ACaseIsSentAsItsBoardAndTheMovesAfterIt)
{
    enginetest::BadPositionCase c{"x", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3"};
    auto sent = enginetest::xboardBadPosition(c);
    EXPECT_EQ(sent.fen, "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1");
    EXPECT_EQ(sent.moves, (std::vector<std::string>{"d5e6", "e5d3"}));
    c.position = "position startpos moves e2e4";
    sent = enginetest::xboardBadPosition(c);
    EXPECT_EQ(sent.fen, "");
    EXPECT_EQ(sent.moves, (std::vector<std::string>{"e2e4"}));
}

TEST(BadPositionsXboard, EditSendsEachSidesPiecesAndSaysWhenBlackMoves)
{
    auto edit = enginetest::xboardEditCommands("4k3/8/8/8/8/8/8/p3K2R b K - 0 1");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->blackToMove);
    EXPECT_EQ(edit->commands, (std::vector<std::string>{"edit", "#", "Ke1", "Rh1", "c", "Ke8", "Pa1", "."}));
    for (const char* fen : {"4k3/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K4 w - - 0 1",
                            "4k3/8/8/8/8/8/8/4X3 w - - 0 1", "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1"})
        EXPECT_FALSE(enginetest::xboardEditCommands(fen)) << fen;
}

TEST(BadPositionsXboard, ErrorLinesAreThoseAnInterfaceShowsOrTheEnginesOwn)
{
    for (const char* line : {"Error (Illegal position): 8/8 w", "Illegal move: e2e4", "Illegal move (no position): e2e4",
                             "Illegal Move e2e4",
                             "tellusererror Illegal position", "telluser Couldn't parse fen", "FEN error: no king"})
        EXPECT_TRUE(enginetest::isXboardErrorLine(line)) << line;
    for (const char* line : {"# Error", " Illegal move: e2e4", "move e2e4", "telluser", "info string error",
                             "tellics say error"})
        EXPECT_FALSE(enginetest::isXboardErrorLine(line)) << line;
}

TEST(BadPositionsXboard, AnEngineThatRefusesTheBoardAndPlaysNothingUntilNewPasses)
{
    for (auto faults : {std::vector<std::string>{}, std::vector<std::string>{"--no-ping"}}) {
        std::set<std::string> skipped;
        auto failed = failures(fakeXboard(faults), &skipped);
        for (const auto& [name, report] : failed)
            ADD_FAILURE() << name << ": " << report;
        // Long move lists are a question of UCI's "position" line only.
        for (const auto& c : enginetest::badPositionCases())
            EXPECT_EQ(skipped.count(c.name), c.mayRefuse ? 1u : 0u) << c.name;
    }
}

TEST(BadPositionsXboard, WithoutSetboardTheBoardGoesByEditAndMalformedBoardsAreSkipped)
{
    std::set<std::string> skipped;
    auto failed = failures(fakeXboard({"--no-setboard"}), &skipped);
    for (const auto& [name, report] : failed)
        ADD_FAILURE() << name << ": " << report;
    for (const auto& c : enginetest::badPositionCases())
        EXPECT_EQ(skipped.count(c.name), notByEdit(c) || c.mayRefuse ? 1u : 0u) << c.name;
}


TEST(BadPositionsXboard, AMoveOfTheStartPositionFailsEachRefusedBoard)
{
    auto failed = failures(fakeXboard({"--start-when-refused"}));
    for (const auto& c : enginetest::badPositionCases()) {
        ASSERT_EQ(failed.count(c.name), boardRefused(c) ? 1u : 0u) << c.name;
        if (boardRefused(c)) {
            EXPECT_NE(failed[c.name].find("\"move "), std::string::npos) << failed[c.name];
        }
    }
}

TEST(BadPositionsXboard, AnEngineThatExitsOnARefusedBoardFailsEachSuchCase)
{
    auto failed = failures(fakeXboard({"--exit-when-refused"}));
    for (const auto& c : enginetest::badPositionCases()) {
        ASSERT_EQ(failed.count(c.name), boardRefused(c) ? 1u : 0u) << c.name;
        if (boardRefused(c)) {
            EXPECT_NE(failed[c.name].find("the engine exited with code 255"), std::string::npos) << failed[c.name];
        }
    }
}

TEST(Chess960Check, EachCaseIsAChess960PositionTheRulesTakeWithItsCastlingMoves)
{
    int rookFiles = 0, wings = 0, castlingLists = 0;
    for (const auto& c : enginetest::chess960Cases()) {
        std::string why;
        auto position = enginetest::chess::fromUciPosition(c.position, &why, true);
        if (c.refused) {
            EXPECT_FALSE(position) << c.name;
            continue;
        }
        ASSERT_TRUE(position) << c.name << ": " << why;
        EXPECT_FALSE(enginetest::chess::legalMoves(*position).empty()) << c.name;
        auto sent = enginetest::xboardBadPosition(c);
        auto board = sent.fen.empty() ? enginetest::chess::fromUciPosition("position startpos", nullptr, true)
                                      : enginetest::chess::readFen(sent.fen, nullptr, true);
        ASSERT_TRUE(board) << c.name;
        bool castles = false;
        for (const auto& move : sent.moves) {
            castles = castles || move == enginetest::chess::castlingMove(*board, true) ||
                      move == enginetest::chess::castlingMove(*board, false);
            ASSERT_TRUE(enginetest::chess::makeMove(*board, move)) << c.name << ": " << move;
        }
        castlingLists += castles ? 1 : 0;
        if (!sent.fen.empty()) {
            const std::string field = sent.fen.substr(sent.fen.find(' ') + 3, sent.fen.find(' ', sent.fen.find(' ') + 3) -
                                                                                  sent.fen.find(' ') - 3);
            (field.find_first_of("KQkq") != std::string::npos ? wings : rookFiles) += 1;
        }
    }
    EXPECT_GE(rookFiles, 5);
    EXPECT_GE(wings, 5);
    EXPECT_GE(castlingLists, 7);
}

enginetest::BadPositionsConfig chess960(std::vector<std::string> faults, bool xboard)
{
    BadPositionsConfig config = xboard ? fakeXboard(std::move(faults)) : fake(std::move(faults));
    config.chess960 = true;
    return config;
}

TEST(Chess960Check, AnEngineThatPlaysChess960PassesOverBothProtocols)
{
    for (bool xboard : {false, true}) {
        for (const auto& [name, report] : failures(chess960({}, xboard)))
            ADD_FAILURE() << (xboard ? "XBoard " : "UCI ") << name << ": " << report;
    }
}

TEST(Chess960Check, EachMisreadCastlingFieldOrIllegalCastleFailsTheCasesThatShowIt)
{
    using Names = std::set<std::string>;
    const struct {
        const char* fault;
        Names failing;
        bool exactly; // no other case fails
    } cases[] = {
        {"--960-files-dropped",
         {"kings next to their rooks castle short, rook files", "kings on b1 and b8 castle long, rook files",
          "kings on g1 and g8 castle, only the rook moves, rook files", "rooks inside the wings castle, rook files"},
         true},
        {"--960-kq-corners", {"kings next to their rooks castle short, KQkq", "rooks inside the wings castle, KQkq"}, true},
        {"--960-castles",
         {"a rook that shields its king on the back rank, KQkq", "a rook that shields its king on the back rank, rook file"},
         false},
    };
    for (bool xboard : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.fault) + (xboard ? " over XBoard" : " over UCI"));
            Names failed;
            for (const auto& [name, report] : failures(chess960({c.fault}, xboard)))
                failed.insert(name);
            for (const auto& name : c.failing)
                EXPECT_EQ(failed.count(name), 1u) << name;
            if (c.exactly) {
                EXPECT_EQ(failed, c.failing);
            }
        }
    }
}

} // namespace
