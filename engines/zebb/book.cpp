#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game.h"
#include "hash.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

std::int32_t BookTree[kBookSize + 1];
int BookEntries = 0;
bool BookLoaded = false;
std::string BookFileName = "zebb802.bok";

namespace {

constexpr int kWeights[8] = {100, 72, 51, 37, 26, 19, 14, 10};
// Book use ends for the rest of a game after a bad book entry.
bool BookAbandoned = false;

int Code(std::int32_t entry) { return entry % 10000; }
int Replies(std::int32_t entry) { return entry / 10000 % 10; }
int FirstReply(std::int32_t entry) { return entry / 100000; }

// Entries met by the current walk: a walk visits each entry at most once.
bool Visited[kBookSize + 1];

// Negamax value of an entry; false on a bad link (an index outside the book,
// or an entry met twice, as in a cycle), which ends the walk.
bool NodeValue(int index, int& value) {
    if (index < 1 || index > BookEntries || Visited[index]) return false;
    Visited[index] = true;
    const std::int32_t e = BookTree[index];
    const int first = FirstReply(e);
    if (first > kBookSize) {
        value = 10000 - first;
        return true;
    }
    int best = -32767;
    for (int j = first; j < first + Replies(e); ++j) {
        int v = 0;
        if (!NodeValue(j, v)) return false;
        best = std::max(best, -v);
    }
    value = best;
    return true;
}

void StartWalk() { std::fill(std::begin(Visited), std::end(Visited), false); }

// The book holds a bad link: no book for the rest of the game.
void AbandonBook(const std::string& why) {
    BookAbandoned = true;
    if (LogOn) {
        LogLine(why);
        FlushLog();
    }
}

} // namespace

void BookGameStarted() { BookAbandoned = false; }

void LoadBook() {
    BookEntries = 0;
    std::FILE* f = std::fopen(BookFileName.c_str(), "rb");
    if (f == nullptr) {
        SendNotice("tellusererror " + BookFileName + " not found");
        BookLoaded = false;
        return;
    }
    unsigned char bytes[4];
    while (BookEntries < kBookSize && std::fread(bytes, 1, 4, f) == 4) {
        const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                                         (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                                         (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                                         (static_cast<std::uint32_t>(bytes[3]) << 24));
        if (v == 0) break;
        BookTree[++BookEntries] = v;
    }
    std::fclose(f);
    BookLoaded = true;
}

int BookNodeValue(int index) {
    StartWalk();
    int value = 0;
    return NodeValue(index, value) ? value : -32767;
}

std::string BookCodeToText(int code) {
    static const char* const kFiles = "0abcdefgh9";
    std::string text;
    text += kFiles[code / 1000 % 10];
    text += static_cast<char>('0' + code / 100 % 10);
    text += kFiles[code / 10 % 10];
    text += static_cast<char>('0' + code % 10);
    return text;
}

void BookProbe(bool listing, MoveRec& result) {
    result = MoveRec{};
    if (!OwnBook || !BookLoaded || !StandardStart || BookAbandoned) return;
    int first = 1, count = 8;
    for (int k = 1; k <= GamePly; ++k) {
        const int code = 100 * GameMoves[k].from + GameMoves[k].to;
        if (count == 0) return;
        int found = 0;
        for (int j = first; j < first + count; ++j)
            if (j >= 1 && j <= BookEntries && Code(BookTree[j]) == code) {
                found = j;
                break;
            }
        if (found == 0) return;
        count = Replies(BookTree[found]);
        first = FirstReply(BookTree[found]);
        if (first > kBookSize) return;
    }
    struct Candidate {
        int code, score, weight;
    };
    Candidate cands[9];
    int n = 0;
    int best = -32768;
    StartWalk();
    for (int j = first; j < first + count && n < 9; ++j) {
        if (j < 1 || j > BookEntries) continue;
        int value = 0;
        if (!NodeValue(j, value)) {
            AbandonBook("bad book link at entry " + IntToText(j));
            return;
        }
        cands[n] = {Code(BookTree[j]), -value, 0};
        best = std::max(best, cands[n].score);
        ++n;
    }
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const int d = best - cands[i].score;
        cands[i].weight = d >= 0 && d < 8 ? kWeights[d] : 0;
        total += cands[i].weight;
    }
    const int r = total > 0 ? static_cast<int>(RandomBelow(static_cast<std::uint32_t>(total))) : 0;
    if (listing) {
        for (int i = 0; i < n; ++i)
            std::fprintf(OutputFile, " %s %3d %2d%%  \n", BookCodeToText(cands[i].code).c_str(), cands[i].score,
                         total > 0 ? cands[i].weight * 100 / total : 0);
        std::fputc('\n', OutputFile);
        std::fflush(OutputFile);
        return;
    }
    int chosen = 0, score = 0;
    for (int i = 0, from = 0; i < n; ++i) {
        if (r >= from && r < from + cands[i].weight) {
            chosen = cands[i].code;
            score = cands[i].score;
            break;
        }
        from += cands[i].weight;
    }
    for (int i = 0; i < LegalMoveCount; ++i)
        if (100 * LegalMoves[i].from + LegalMoves[i].to == chosen && chosen != 0) {
            result = LegalMoves[i];
            RootScore = score;
            return;
        }
    // The book gives no legal move here: the engine searches instead.
    AbandonBook("bad book move: " + IntToText(chosen));
}

} // namespace zebb
