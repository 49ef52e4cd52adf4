#pragma once
// Shared helpers of the Pelgrave tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The lines an output object wrote into a temporary file since the last call.
class Aufnahme {
public:
    Aufnahme() : datei_(std::tmpfile()) {}
    ~Aufnahme() { std::fclose(datei_); }
    Aufnahme(const Aufnahme&) = delete;
    Aufnahme& operator=(const Aufnahme&) = delete;
    std::FILE* Datei() { return datei_; }
    std::vector<std::string> Zeilen()
    {
        std::fflush(datei_);
        std::fseek(datei_, gelesen_, SEEK_SET);
        std::vector<std::string> zeilen;
        std::string z;
        for (int c; (c = std::fgetc(datei_)) != EOF;) {
            if (c != '\n') {
                z += char(c);
                continue;
            }
            zeilen.push_back(z);
            z.clear();
        }
        gelesen_ = std::ftell(datei_);
        std::fseek(datei_, 0, SEEK_END);
        return zeilen;
    }

private:
    std::FILE* datei_;
    long gelesen_ = 0;
};

// Every test starts with the fixed tables built.
class Tabellen : public ::testing::Test {
protected:
    void SetUp() override { StartInit(); }
};

} // namespace pelgrave::test
