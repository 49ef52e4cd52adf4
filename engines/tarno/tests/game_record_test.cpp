// The game record: construction, new games and rewinds, copies, and the
// result of short games.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "board/game_record.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "eval/piece_tables.h"

namespace tarno {
namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The StdMove of a coordinate text in the record's current position; a king
// moving two files or onto its own rook castles.
StdMove StdMoveOf(const GenPosition& p, const std::string& text)
{
    int from = (text[1] - '1') * 8 + (text[0] - 'a');
    int to = (text[3] - '1') * 8 + (text[2] - 'a');
    int piece = p.At(from);
    int target = p.At(to);
    bool king = piece == kWhiteKing || piece == kBlackKing;
    bool ownRook = target == (piece == kWhiteKing ? kWhiteRook : kBlackRook);
    if (king && (std::abs(to % 8 - from % 8) == 2 || ownRook)) {
        int destination = (from / 8) * 8 + (to % 8 > from % 8 ? 6 : 2);
        return EncodeCastlingStdMove(piece, from, destination);
    }
    int promotion = 0;
    if (text.size() > 4) {
        const char* letters = "nbrq";
        promotion = 3 + 2 * static_cast<int>(std::strchr(letters, text[4]) - letters) + (p.whiteToMove ? 0 : 1);
    }
    return EncodeStdMove(target == 13 ? 0 : target, piece, promotion, from, to);
}

class GameRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        game_ = std::make_unique<StdGame>();
    }
    void TearDown() override { ResetSharedPositionState(); }

    // Plays a line of coordinate moves; answers the result after each one.
    std::vector<int> Play(const std::string& line, int score = kNoMoveScore)
    {
        std::istringstream words(line);
        std::string word;
        std::vector<int> reasons;
        while (words >> word) {
            MoveInfo record(StdMoveOf(game_->currentBoard.position, word));
            record.score = score;
            game_->AddMove(record);
            reasons.push_back(game_->result.reason);
        }
        return reasons;
    }

    std::unique_ptr<StdGame> game_;
};

TEST_F(GameRecordTest, FreshRecord)
{
    const GenPosition& p = game_->currentBoard.position;
    GenPosition start;
    ASSERT_TRUE(ParseFen(kStart, start));
    EXPECT_TRUE(std::equal(std::begin(p.squares), std::end(p.squares), std::begin(start.squares)));
    EXPECT_EQ(p.castling, 15);
    EXPECT_TRUE(std::equal(std::begin(p.squares), std::end(p.squares),
                           std::begin(game_->irreversibleBoard.position.squares)));
    EXPECT_EQ(game_->recordedCount, 0);
    EXPECT_EQ(game_->currentIndex, 0);
    EXPECT_EQ(game_->result.kind, kResultNone);
    EXPECT_STREQ(game_->header.date.Text(), "????.??.??");
    EXPECT_STREQ(game_->header.white.Text(), "?");
    EXPECT_STREQ(game_->header.black.Text(), "?");
    EXPECT_EQ(game_->scoreAdjudication, 1);
    EXPECT_EQ(game_->drawAdjudication, 0);
    EXPECT_EQ(game_->moveLimit, 300);
    EXPECT_EQ(game_->scoreThreshold, -700);
}

TEST_F(GameRecordTest, ResultsOfShortGames)
{
    struct Case { const char* name; const char* start; const char* line; int kind, reason; };
    const Case cases[] = {
        {"fool's mate", "", "f2f3 e7e5 g2g4 d8h4", kResultBlackWins, 2},
        {"scholar's mate", "", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", kResultWhiteWins, 1},
        {"stalemate", "k7/8/2Q5/8/8/8/8/7K w - - 0 1", "c6b6", kResultDraw, 5},
        {"fifty moves", "k7/8/2Q5/8/8/8/8/7K w - - 99 80", "h1g1", kResultDraw, 6},
        {"bishop against knight", "4k3/8/8/8/8/8/3n4/2B1K3 w - - 0 1", "e1d2", kResultDraw, 4},
        {"two knights go on", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", "e1e2", kResultNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_->NewGame(NewGameInfo(0, c.start));
        std::vector<int> reasons = Play(c.line);
        EXPECT_EQ(game_->result.kind, c.kind);
        EXPECT_EQ(game_->result.reason, c.reason);
        for (std::size_t i = 0; i + 1 < reasons.size(); ++i)
            EXPECT_EQ(reasons[i], 0) << "after move " << i + 1;
    }
}

TEST_F(GameRecordTest, InsufficientMaterialAtTheStart)
{
    game_->NewGame(NewGameInfo(0, "4k3/8/8/8/8/8/8/2B1K1n1 w - - 0 1"));
    EXPECT_EQ(game_->result.reason, 4);
    game_->NewGame(NewGameInfo(0, "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1"));
    EXPECT_EQ(game_->result.kind, kResultNone);
}

TEST_F(GameRecordTest, ThreefoldRepetitionOnTheThirdOccurrence)
{
    std::vector<int> reasons = Play("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(reasons, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(game_->result.kind, kResultDraw);
}

TEST_F(GameRecordTest, RepetitionNeedsTheSamePositionNotJustTheSamePieces)
{
    // The same placement with other castling rights is another position.
    std::vector<int> reasons = Play("e2e3 e7e6 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8");
    EXPECT_EQ(reasons.back(), 0);
    reasons = Play("e1e2 e8e7 e2e1 e7e8");
    EXPECT_EQ(reasons.back(), 3);
}

TEST_F(GameRecordTest, DrawAdjudicationByMoveLimit)
{
    game_->drawAdjudication = 1;
    game_->NewGame(NewGameInfo(0, "4k3/8/8/8/8/8/8/R3K3 w - - 0 301"));
    EXPECT_EQ(game_->currentBoard.position.ply, 600);
    Play("a1a2");
    EXPECT_EQ(game_->result.kind, kResultNone); // 601 half-moves
    Play("e8d8");
    EXPECT_EQ(game_->result.kind, kResultDraw); // 602
    EXPECT_EQ(game_->result.reason, 10);
}

TEST_F(GameRecordTest, ScoreAdjudication)
{
    // Black's three moves scored -700 or worse, White's unscored: White wins.
    auto scored = [this](const char* move, int score) {
        MoveInfo record(StdMoveOf(game_->currentBoard.position, move));
        record.score = score;
        game_->AddMove(record);
    };
    scored("e2e4", kNoMoveScore);
    scored("e7e5", -700);
    scored("g1f3", kNoMoveScore);
    scored("b8c6", -750);
    scored("f1c4", kNoMoveScore);
    EXPECT_EQ(game_->result.kind, kResultNone);
    scored("g8f6", -699); // not bad enough
    EXPECT_EQ(game_->result.kind, kResultNone);
    scored("d2d3", kNoMoveScore);
    scored("f8c5", -800);
    EXPECT_EQ(game_->result.kind, kResultNone); // the -699 is still among the last three
    scored("c1g5", kNoMoveScore);
    scored("d7d6", -900);
    EXPECT_EQ(game_->result.kind, kResultNone); // the -699 ends the third pair from the end
    scored("b1c3", kNoMoveScore);
    scored("c8g4", -710);
    EXPECT_EQ(game_->result.kind, kResultWhiteWins);
    EXPECT_EQ(game_->result.reason, 10);

    MoveInfo mate;
    mate.mateDistance = -3;
    EXPECT_EQ(mate.AdjudicationScore(), -9997);
    mate.mateDistance = 5;
    EXPECT_EQ(mate.AdjudicationScore(), 9995);
}

TEST_F(GameRecordTest, Chess960StartsAndKindTwo)
{
    game_->NewGame(NewGameInfo(1, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"));
    const GenPosition& p = game_->currentBoard.position;
    EXPECT_EQ(p.whiteKingFile, 6);
    EXPECT_EQ(p.whiteLongRookFile, 5);
    EXPECT_EQ(p.whiteShortRookFile, 7);
    EXPECT_EQ(game_->startInfo.startKind, 1);
    game_->NewGame(NewGameInfo(2, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"));
    EXPECT_EQ(game_->startInfo.startKind, 1);
    game_->NewGame(NewGameInfo(2, kStart));
    EXPECT_EQ(game_->startInfo.startKind, 0);
    // Chess960 castling through the record: king g1 takes its own rook on h1.
    game_->NewGame(NewGameInfo(1, "4k3/8/8/8/8/8/8/6KR w K - 0 1"));
    Play("g1h1");
    EXPECT_EQ(game_->currentBoard.position.At(6), kWhiteKing);
    EXPECT_EQ(game_->currentBoard.position.At(5), kWhiteRook);
}

TEST_F(GameRecordTest, TheSameStartTwiceRewindsAndKeepsTheRecords)
{
    auto board = test::NewBoard();
    BindGameRecord(*board, *game_);
    chessVariant = 1;
    ASSERT_TRUE(board->SetPosition(kStart));
    Play("e2e4 e7e5");
    EXPECT_EQ(game_->recordedCount, 2);
    ASSERT_TRUE(board->SetPosition(kStart));
    EXPECT_EQ(game_->recordedCount, 2);
    EXPECT_EQ(game_->currentIndex, 0);
    EXPECT_EQ(game_->currentBoard.position.At(12), kWhitePawn); // e2 again
    ASSERT_TRUE(board->SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(game_->recordedCount, 0);
    EXPECT_STREQ(game_->startInfo.text.Text(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // A Chess960 notation is another kind of start.
    chessVariant = 3;
    ASSERT_TRUE(board->SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(game_->startInfo.startKind, 1);
    // The evaluation set-up switches score adjudication off.
    InitEvaluationTables(*board);
    EXPECT_EQ(game_->scoreAdjudication, 0);
}

TEST_F(GameRecordTest, CloneIsIndependent)
{
    Play("e2e4 e7e5 g1f3");
    std::unique_ptr<StdGame> copy(game_->Clone());
    EXPECT_EQ(copy->recordedCount, 3);
    MoveInfo next(StdMoveOf(copy->currentBoard.position, "b8c6"));
    copy->AddMove(next);
    EXPECT_EQ(copy->recordedCount, 4);
    EXPECT_EQ(game_->recordedCount, 3);
    EXPECT_EQ(game_->currentBoard.position.At(57), kBlackKnight);
    EXPECT_EQ(copy->currentBoard.position.At(57), kEmpty);
    StdGame assigned;
    assigned = *copy;
    assigned.AddMove(MoveInfo(StdMoveOf(assigned.currentBoard.position, "f1b5")));
    EXPECT_EQ(copy->recordedCount, 4);
    EXPECT_EQ(assigned.recordedCount, 5);
}

TEST_F(GameRecordTest, IllegalRecordedMoveLosesForTheSideToMove)
{
    Play("e2e4");
    MoveInfo bad(EncodeStdMove(0, kBlackPawn, 0, 52, 28)); // e7-e4
    game_->AddMove(bad);
    EXPECT_EQ(game_->result.kind, kResultWhiteWins);
    EXPECT_EQ(game_->result.reason, 11);
    EXPECT_EQ(game_->currentIndex, 1);
    EXPECT_EQ(game_->currentBoard.position.At(52), kBlackPawn);
}

} // namespace
} // namespace tarno
