#pragma once
// The state that lives between two commands: the game played so far, the
// search state and the settings the protocol loops change.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "engine/book.h"
#include "engine/search_state.h"

namespace keltu {

constexpr int noScore = 1000;

struct GameRecord {
    GameRecord();

    int plyCount = 0;
    std::vector<SquarePair> gameMoves;      // [1..plyCount]
    std::vector<std::uint32_t> keyHistory1;  // [0..plyCount + maxPly]
    std::vector<std::uint32_t> keyHistory2;
    std::vector<int> scoreHistory;           // [0..plyCount], noScore when unset
    Board currentBoard;
    Board startBoard;
    int lastWasPromotion = 0;
    int setUpFromFen = 0;

    // Makes room for the entries of ply `ply` and the search's working space.
    void reserveFor(int ply);
    void recordKeys(int ply);
    int score(int ply) const {
        return ply >= 0 && ply < static_cast<int>(scoreHistory.size()) ? scoreHistory[ply] : noScore;
    }
};

// The move search of the game position; fills the search state's result fields.
void think(SearchState& s, GameRecord& game);

class Engine {
public:
    Engine();

    int resigns = 0;
    int givesMate = 0;
    int isMated = 0;
    int isDrawn = 0;
    const char* bestMoveText = nullptr;
    const char* ponderMoveText = nullptr;
    int bookPositions = 0;
    int bookEnabled = 1;
    GameRecord game;
    std::unique_ptr<SearchState> searchState;
    TextBook book;

    int hashMegabytes() const { return static_cast<int>(searchState->hashMegabytes()); }
    void setHashMegabytes(int mb) { searchState->resizeHashTables(static_cast<std::size_t>(mb)); }
    void setResignPawns(int n) { searchState->resignScore = -240 * n; }
    void setPost(int flag) {
        searchState->post = flag;
        book.echo = flag;
    }
    void setNotation(int n) { searchState->pvNotation = n; }
    void clearHash() { searchState->clearTranspositionTable(); }
    void setTimeControl(int moves, int time, int inc);
    void setTimeLeft(int cs) { searchState->timeLeft = cs; }
    void setElo(int e) { searchState->elo = e; }
    void setLimitStrength(int flag) { searchState->limitStrength = flag; }
    void setOpponentHuman(int flag) { searchState->opponentHuman = flag; }
    void setBookEnabled(int flag) { bookEnabled = flag; }
    void setDepth(int n);
    void setWeights(const int w[13]);

    int checkMoveText(std::string_view text, std::size_t offset);
    void playMoveText(std::string_view text, std::size_t offset);
    // The side to move of the new position, or -1 (game unchanged) when the
    // text is not a sound position; `refusal` (when given) names the fault.
    int setPositionFen(std::string_view text, const char** refusal = nullptr);
    void undoPlies(int n);
    int fiftyMoveDraw() const { return game.currentBoard.halfmoveClock >= 100; }
    int isRepetition() const;
    void clearScoreHistory();
    void newGame();
    int shouldOfferDraw() const;
    int acceptsDraw() const;
    void decideMove(int play);
    void shutdown() {
        searchState->hash.release();
        book.release();
    }

private:
    // The draw-band test shared by the two draw decisions.
    bool scoresSettled(int current) const;
};

} // namespace keltu
