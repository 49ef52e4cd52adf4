#include "protocol/config.h"
#include "endgame/five_men.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "book/opening_book.h"
#include "eval/bit_tables.h"
#include "game/setup.h"
#include "search/hash_table.h"
#include "platform/console.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace nessary {

TablebaseSettings tablebaseSettings;

namespace {

constexpr char kFileName[] = "Nessary.ini";
constexpr char kDefaultFile[] =
    "BookLearn         FALSE\n"
    "ExtraPlySearch    3\n"
    "TbPath            D:\\tablebases\n"
    "TbCache           1\n"
    "Hash              16\n"
    "Resign            TRUE\n";

[[noreturn]] void failWith(const std::string& line) {
    printLine(line);
    std::fflush(stdout);
    std::_Exit(1);
}

void writeDefaultFile() {
    if (!ReplaceFile(kFileName, kDefaultFile)) printLine("WARNING: cannot write Nessary.ini, using defaults");
}

// A number as a stream reads one: optional sign, then digits (and for reals a
// fraction and exponent). False when the word does not start with a number.
bool readInteger(const std::string& word, int64_t& value) {
    const char* begin = word.c_str();
    char* end = nullptr;
    value = std::strtoll(begin, &end, 10);
    return end != begin;
}

bool readReal(const std::string& word, double& value) {
    const char* begin = word.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin;
}

} // namespace

void ReadConfiguration() {
    EngineState& s = engineState;
    int64_t hashMegabytes = 16;
    std::ifstream file(kFileName);
    if (!file) {
        // Start-up speaks XBoard to an interface on a pipe. XBoard takes a line
        // with "not found" for a failed start; it ignores "#" comments once the
        // engine has announced them. A person at a terminal gets the plain text.
        const std::string warning = "WARNING: Nessary.ini not found, create new";
        if (platform::stdinIsTerminal()) {
            printLine(warning);
        } else {
            printLine("feature debug=1");
            printLine("# " + warning);
        }
        writeDefaultFile();
        s.bookLearn = 0;
        s.resignEnabled = 1;
    } else {
        bool bookLearnSet = false, hashSet = false;
        std::string word, value;
        while (file >> word) {
            if (word == "BookLearn" || word == "Resign") {
                if (!(file >> value)) break;
                const bool book = word == "BookLearn";
                if (value == "TRUE" || value == "FALSE") {
                    const int v = value == "TRUE";
                    if (book) {
                        s.bookLearn = v;
                        bookLearnSet = true;
                    } else {
                        s.resignEnabled = static_cast<uint8_t>(v);
                    }
                } else {
                    printLine(book ? "WARNING: unknown BookLearn value" : "WARNING: unknown Resign value");
                }
            } else if (word == "ExtraPlySearch" || word == "Hash") {
                int64_t v = 0;
                if (!(file >> value) || !readInteger(value, v)) break;
                if (word == "Hash") {
                    hashMegabytes = v;
                    hashSet = true;
                } else {
                    s.extraPlySearch = static_cast<int32_t>(v);
                }
            } else if (word == "TbPath") {
                if (!(file >> value)) break;
                tablebaseSettings.path = value.substr(0, kMaxTbPathLength);
            } else if (word == "TbCache") {
                double v = 0;
                if (!(file >> value) || !readReal(value, v)) break;
                tablebaseSettings.cacheMegabytes = v;
            }
        }
        if (!bookLearnSet) failWith("ERROR: option BookLearn not defined in Nessary.ini");
        if (!hashSet) failWith("ERROR: option Hash not defined in Nessary.ini");
    }
    InitRandomKeys();
    SizeHashTable(hashMegabytes);
    ApplyTablebaseSettings();
    SeedBookRandom(static_cast<uint32_t>(std::time(nullptr)));
    (void)BookRandom();
    InitBorder();
    SetupStartPosition();
    BuildGeometryTables();
    BuildBitTables();
}

} // namespace nessary
