// The UCI front end: options, position, go, and the observer that reports the search.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "io/log_sink.h"
#include "search/search.h"
#include "uci/options.h"

namespace bellowin {

class UciObserver : public SearchObserver {
public:
    explicit UciObserver(bool* quit, std::deque<std::string>* deferred) : quit_(quit), deferred_(deferred) {}
    int poll() override;
    void start(std::uint32_t elapsed) override;
    void progress(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                  int hashFill) override;
    void bestMove(Move move, Move ponder) override;
    void principalVariation(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                            const Move* moves, int line) override;

private:
    bool* quit_;
    std::deque<std::string>* deferred_;  // lines read during a search, run after it
    std::uint32_t lastTime_ = 0;
    int lastDepth_ = 0;
    int lastScore_ = kNoScore;
};

// Where the strength-limited search logs its decisions (the program sets the problem log).
extern LogSink* strengthLog;

// Runs UCI mode until "quit" or the end of input.
void runUci();

// " score cp N" / " score mate N", nothing for no score.
std::string uciScore(int score);

}  // namespace bellowin
