#include "book/opening_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "frontend/options.h"
#include "frontend/utilities.h"
#include "moves/generate.h"
#include "moves/picker.h"
#include "platform/rand15.h"

namespace velsun {

namespace {

std::FILE* bookFile = nullptr;
platform::Rand15 bookGenerator;

struct Record {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
};

enum class ReadResult { Ok, SeekFailed, ReadFailed, End };

ReadResult readRecord(std::int64_t index, Record& r)
{
    if (fseeko(bookFile, static_cast<off_t>(index) * 16, SEEK_SET) != 0)
        return ReadResult::SeekFailed;
    unsigned char b[16];
    const std::size_t n = std::fread(b, 1, 16, bookFile);
    if (n != 16)
        return std::feof(bookFile) ? ReadResult::End : ReadResult::ReadFailed;
    r.key = 0;
    for (int i = 0; i < 8; ++i)
        r.key = r.key << 8 | b[i];
    r.move = static_cast<std::uint16_t>(b[8] << 8 | b[9]);
    r.weight = static_cast<std::uint16_t>(b[10] << 8 | b[11]);
    return ReadResult::Ok;
}

[[noreturn]] void fail(const char* message, bool systemError)
{
    if (systemError)
        std::perror("");
    std::fputs(message, stderr);
    std::fflush(nullptr);
    std::exit(1);
}

// A record in the middle of a run must be readable: any failure ends the process.
Record readOrExit(std::int64_t index, const char* seekMessage)
{
    Record r{};
    switch (readRecord(index, r)) {
    case ReadResult::Ok: return r;
    case ReadResult::SeekFailed: fail(seekMessage, true);
    default: fail("Error with fread opening book\n", false);
    }
}

std::string recordMoveText(const Position& pos, std::uint16_t move)
{
    std::string text;
    text += static_cast<char>('a' + ((move >> 6) & 7));
    text += static_cast<char>('1' + ((move >> 9) & 7));
    text += static_cast<char>('a' + (move & 7));
    text += static_cast<char>('1' + ((move >> 3) & 7));
    const int promotion = (move >> 12) & 7;
    if (promotion >= 1 && promotion <= 4)
        text += "nbrq"[promotion - 1];
    if (pos.board[4] == pieceCode(White, King)) {
        if (text == "e1h1")
            text = "e1g1";
        else if (text == "e1a1")
            text = "e1c1";
    }
    if (pos.board[60] == pieceCode(Black, King)) {
        if (text == "e8h8")
            text = "e8g8";
        else if (text == "e8a8")
            text = "e8c8";
    }
    return text;
}

} // namespace

std::uint64_t bookKey(const Position& pos)
{
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int piece = pos.board[sq];
        if (!(piece & 7))
            continue;
        const int kind = 2 * ((piece & 7) - 1) + ((piece & WhiteBit) ? 1 : 0);
        key ^= bookRandom64[64 * kind + sq];
    }
    for (int i = 0; i < 4; ++i)
        if (!(pos.castleLost & (1 << i)))
            key ^= bookRandom64[768 + i];
    if (pos.epMask)
        key ^= bookRandom64[772 + (lowestSquare(pos.epMask) & 7)];
    if (pos.sideToMove() == White)
        key ^= bookRandom64[780];
    return key;
}

void openBook()
{
    if (bookFile) {
        std::fclose(bookFile);
        bookFile = nullptr;
    }
    if (options.ownBook)
        bookFile = std::fopen(options.bookFile.c_str(), "rb");
}

bool bookOpen() { return bookFile != nullptr; }

int bookRandom(int n)
{
    return static_cast<int>(static_cast<long long>(bookGenerator.next()) * n / platform::Rand15::kMax);
}

void seedBookRandom(std::uint32_t seed) { bookGenerator.seed(seed); }

Move bookProbe(const Position& pos)
{
    if (!bookFile || !options.ownBook)
        return 0;
    const std::uint64_t key = bookKey(pos);
    if (fseeko(bookFile, 0, SEEK_END) != 0)
        fail("Error with initial fseek of opening book\n", false);
    const std::int64_t count = static_cast<std::int64_t>(ftello(bookFile)) / 16;
    if (count <= 0)
        return 0;

    std::int64_t lo = 0, hi = count - 1, found = -1;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        Record r{};
        const ReadResult result = readRecord(mid, r);
        if (result == ReadResult::SeekFailed) {
            std::perror("");
            std::fputs("info Error with fseek in binary search\n", stderr);
            return 0;
        }
        if (result != ReadResult::Ok) {
            std::fputs("info Error with fread opening book\n", stderr);
            return 0;
        }
        if (r.key == key) {
            found = mid;
            break;
        }
        if (key > r.key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (found < 0)
        return 0;

    struct Legal {
        Move move;
        std::string text;
    };
    std::vector<Legal> legal;
    MovePicker picker;
    initPicker(pos, picker, 0, 0, 0, 0, 0, 2);
    for (Move m; (m = nextMove(picker));) {
        Position child;
        if (makeMove(pos, child, m))
            legal.push_back({m, moveToText(m)});
    }

    std::int64_t first = found;
    while (first > 0 && readOrExit(first - 1, "Error with fseek in back up\n").key == key)
        --first;

    struct Candidate {
        Move move;
        int weight;
    };
    std::vector<Candidate> candidates;
    long long total = 0;
    for (std::int64_t i = first; i < count; ++i) {
        Record r{};
        const ReadResult result = readRecord(i, r);
        if (result == ReadResult::End)
            break;
        if (result == ReadResult::SeekFailed)
            fail("Error with fseek in collection\n", true);
        if (result == ReadResult::ReadFailed)
            fail("Error with fread opening book\n", false);
        if (r.key != key)
            break;
        if (r.weight == 0)
            continue;
        const std::string text = recordMoveText(pos, r.move);
        const Legal* match = nullptr;
        for (const Legal& l : legal)
            if (l.text == text)
                match = &l;
        if (!match)
            return 0;
        if (candidates.size() >= static_cast<std::size_t>(MaxMoves))
            continue;  // more records than the list holds: the rest are ignored
        candidates.push_back({match->move, r.weight});
        total += r.weight;
    }
    if (total == 0)
        return 0;
    if (options.bestBookLine) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            for (std::size_t j = i + 1; j < candidates.size(); ++j)
                if (candidates[j].weight > candidates[i].weight)
                    std::swap(candidates[i], candidates[j]);
        std::size_t kept = 0;
        total = 0;
        while (kept < candidates.size() && candidates[kept].weight == candidates[0].weight)
            total += candidates[kept++].weight;
        candidates.resize(kept);
    }
    const long long r = bookRandom(static_cast<int>(total));
    long long sum = 0;
    for (const Candidate& c : candidates) {
        sum += c.weight;
        if (sum > r)
            return c.move;
    }
    return 0;
}

} // namespace velsun
