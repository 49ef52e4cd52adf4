// Console mode: one-letter commands, the board display and console analysis.
#pragma once
#include <cstdint>

#include "search/search.h"

namespace bellowin {

class ConsoleObserver : public SearchObserver {
public:
    ConsoleObserver(const Board& root, bool san);
    int poll() override;
    void start(std::uint32_t elapsed) override;
    void progress(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                  int hashFill) override;
    void bestMove(Move move, Move ponder) override;
    void principalVariation(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                            const Move* moves, int line) override;

private:
    Board root_;
    bool san_;
    std::uint32_t last_ = 0;
};

// The command loop; returns never (the program ends inside it).
[[noreturn]] void runConsole();

}  // namespace bellowin
