#pragma once
// Kernel fixture plus the engine's protocol, clock and search state, with the
// interface's input on a pipe the test writes to.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "eval.h"
#include "fixture.h"
#include "game.h"
#include "kpk.h"
#include "platform/input.h"
#include "search.h"

namespace zebb::test {

class Engine : public Kernel {
protected:
    void SetUp() override {
        Kernel::SetUp();
        ASSERT_EQ(pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        std::FILE* out = OutputFile;
        WBinoutStart(reader_.get(), out, true);
        ResetEngineState();
    }
    void TearDown() override {
        if (fds_[1] >= 0) close(fds_[1]);
        reader_.reset();
        close(fds_[0]);
        FreeKpk();
        Kernel::TearDown();
    }
    // Writes lines to the engine's input and waits until the reader holds them.
    void Input(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        while (reader_->bytesWaiting() < text.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A search of fixed depth with generous time.
    void ThinkToDepth(int depth) {
        MaxDepth[0] = MaxDepth[1] = depth;
        TimeMode = 2;
        BaseTime = 1000000;
        EngineSide = SideToMove;
        AllotTime();
        Think();
    }
    // Searches the current position below the root to `depth` like the root's children.
    int SearchHere(int alpha, int beta, int depth) {
        Ply = 1;
        IterDepth = 1;
        IsPv[1] = IsPv[2] = false;
        ChildDepth[1] = ChildDepth[2] = 10000;
        EvalEstimate[0] = EvalEstimate[1] = 0;
        StaticEval[0] = StaticEval[1] = kNotComputed;
        PollCountdown = 1000000;
        return Search(alpha, beta, depth);
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
};

} // namespace zebb::test
