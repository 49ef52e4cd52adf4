#pragma once
// Shared helpers of the Pelgrave tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "board/position.h"
#include "board/startup.h"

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
    TempOrdner()
    {
        std::random_device zufall;
        pfad_ = std::filesystem::temp_directory_path() / ("pelgrave-test-" + std::to_string(zufall()) + std::to_string(zufall()));
        std::filesystem::create_directories(pfad_);
    }
    ~TempOrdner()
    {
        std::error_code fehler;
        std::filesystem::remove_all(pfad_, fehler);
    }
    std::string Datei(const std::string& name) const { return (pfad_ / name).string(); }

private:
    std::filesystem::path pfad_;
};

// Every test starts with the fixed tables built.
class Tabellen : public ::testing::Test {
protected:
    void SetUp() override { StartInit(); }
};

} // namespace pelgrave::test
