#include <fstream>

#include "game.h"
#include "hash.h"
#include "search.h"

namespace zebb {

bool LearnFlags[4] = {false, false, false, false};
std::string LearnFileName = "zebb802.epd";

bool ParseCeDe(const std::string& line, int& ce, int& de) {
    std::string ceText, deText;
    ce = de = 10000;
    for (std::size_t i = 0; i + 3 < line.size(); ++i) {
        std::string* target = nullptr;
        if (line[i] == 'c' && line[i + 1] == 'e') target = &ceText;
        else if (line[i] == 'D' && line[i + 1] == 'e') target = &deText;
        if (target == nullptr) continue;
        for (std::size_t j = i + 3; j < line.size() && target->size() < 12; ++j) {
            if (line[j] != '-' && (line[j] < '0' || line[j] > '9')) break;
            *target += line[j];
        }
    }
    const int c = ParseIntInRange(ceText, -32768, 32767, 100000);
    const int d = ParseIntInRange(deText, 1, 32767, 100000);
    // Values that do not fit the table's 16-bit fields, or a depth below 1, are refused.
    if (c == 100000 || d == 100000) return false;
    ce = c;
    de = d;
    return true;
}

void LoadLearning() {
    if (!LearningOn || !HashEnabled || Chess960) return;
    std::ifstream file(LearnFileName);
    std::string line;
    while (file && std::getline(file, line)) {
        if (line.size() > 120) line.resize(120);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (ParseFen(line) != 0) continue;
        int ce = 0, de = 0;
        if (!ParseCeDe(line, ce, de)) continue;
        ComputeHashKey();
        StoreLearned(ce, de);
    }
}

void LearnFromSearch() {
    if (!LearningOn || WeakLevel != 0 || !StandardStart || Chess960) return;
    if (!(AbsoluteLimit - 2000 > LastPoll)) return;
    const int d = CompletedDepth;
    if (d < 1 || d > kMaxPly) return;
    const int s = IterScore[d];
    StoreLearned(s, d);
    const int s6 = d >= 7 ? IterScore[d - 6] : 0;
    const bool events[4] = {
        d >= 3 && s < -60,
        d >= 8 && s6 > -100 && s - s6 < -100 && s < -150,
        d >= 8 && s6 > 100 && s - s6 < -100 && s < 20,
        d >= 8 && s6 > -120 && s - s6 < -200 && s < -250,
    };
    for (int e = 0; e < 4; ++e) {
        if (LearnFlags[e] || !events[e]) continue;
        WritePositionLine(LearnFileName, RootScore, d);
        LearnFlags[e] = true;
        return;
    }
}

} // namespace zebb
