// The bellowin program driven over pipes in a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace bellowin::test {

using Lines = std::vector<std::string>;
inline const enginetest::Milliseconds kWait = enginetest::defaultTimeout();

class ProgramTest : public ::testing::Test {
protected:
    void start() { ASSERT_TRUE(engine.start(enginetest::programPath("bellowin"), {}, folder.path().string())); }
    void startUci() {
        start();
        engine.send("uci");
        ASSERT_TRUE(engine.expect("uciok", kWait));
    }
    void send(const Lines& lines) {
        for (const std::string& l : lines) engine.send(l);
    }
    // Console: the lines printed by `lines`, up to the answer of a closing "p 1".
    Lines console(const Lines& lines) {
        send(lines);
        engine.send("p 1");
        if (!engine.expectPrefix("D = 1,", kWait)) ADD_FAILURE() << "no answer";
        return engine.before();
    }
    // UCI: the lines printed by `lines`, up to the answer of a closing "isready".
    Lines uci(const Lines& lines) {
        send(lines);
        engine.send("isready");
        if (!engine.expect("readyok", kWait)) ADD_FAILURE() << "no readyok";
        return engine.before();
    }
    // UCI: the lines printed by `lines`, up to and with the "bestmove" line they end with.
    Lines go(const Lines& lines) {
        send(lines);
        const auto best = engine.expectPrefix("bestmove", kWait);
        if (!best) ADD_FAILURE() << "no bestmove";
        Lines out = engine.before();
        if (best) out.push_back(*best);
        return out;
    }
    static int countPrefix(const Lines& lines, const std::string& prefix) {
        int n = 0;
        for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    enginetest::ScratchDir folder;
    enginetest::EngineProcess engine;
};

}  // namespace bellowin::test
