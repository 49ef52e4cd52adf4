#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hash.h"
#include "search.h"
#include "wbinout.h"
#include "wbthink.h"

namespace zebb::test {

// Resets every unit-level global and loads a position.
class Kernel : public ::testing::Test {
protected:
    void SetUp() override {
        int size = 0;
        HashInit(size);
        ResetKernel();
        // Tests that drive the UCI loop in-process leave its move-text mode set.
        UciMode = UciChess960 = false;
        LogOn = false;
        OutputFile = std::tmpfile();
    }
    void TearDown() override {
        if (OutputFile != stdout) std::fclose(OutputFile);
        OutputFile = stdout;
        HashFree();
    }
    // Sets the position; false when it was refused.
    bool Load(const std::string& fen) {
        EngineState = 0;
        SetBoardFromFen(fen);
        return EngineState != 5;
    }
    std::string Output() {
        std::fflush(OutputFile);
        std::rewind(OutputFile);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, OutputFile)) text += buf;
        return text;
    }
    // Makes the root move with that text; false when none has it.
    bool Play(const std::string& text) {
        const auto texts = RootMoves();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == text) {
                MakeMove(MoveStack[MoveStart[1] + i]);
                return true;
            }
        return false;
    }
    // Generates at the root and gives the move texts in order.
    std::vector<std::string> RootMoves(bool capturesOnly = false) {
        Ply = 1;
        InCheck[1] = Attacked(KingSquare[SideToMove], XSide) ? 1 : 0;
        GenerateMoves(capturesOnly);
        std::vector<std::string> texts;
        for (int i = 0; i < MoveCount[1]; ++i) texts.push_back(MoveToText(MoveStack[MoveStart[1] + i]));
        return texts;
    }
};

} // namespace zebb::test
