#pragma once
// Shared helpers of the Pelgrave tests.

#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "board/startup.h"
#include "testing/scratch_dir.h"

namespace pelgrave::test {

// Square from its name, e.g. Sq("e4").
inline int Sq(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

inline Stellung_t AusFen(const std::string& fen)
{
    StartInit();
    Stellung_t s{};
    EXPECT_NE(FenLesen(s, fen.c_str()), nullptr) << fen;
    return s;
}

inline std::string Fen(const Stellung_t& s)
{
    char puffer[FenPufferGroesse];
    return FenSchreiben(s, puffer);
}

inline const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempOrdner {
public:
    std::string Datei(const std::string& name) const { return ordner_.file(name); }

private:
    enginetest::ScratchDir ordner_;
};

// Every test starts with the fixed tables built.
class Tabellen : public ::testing::Test {
protected:
    void SetUp() override { StartInit(); }
};

} // namespace pelgrave::test
