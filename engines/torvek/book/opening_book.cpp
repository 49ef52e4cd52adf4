#include "book/opening_book.h"

#include <ctime>
#include <vector>

#include "app/console_io.h"
#include "platform/rand15.h"

namespace torvek {

namespace {

std::optional<std::uint32_t> fixedSeed;

std::uint64_t ReadLittle(const unsigned char* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The legal moves of the position, captures first.
int Generate(Position& position, Move* list)
{
    position.GenerateCaptures(list);
    position.GenerateQuietMoves(list);
    return position.moveCount;
}

} // namespace

void SetBookRandomSeed(std::optional<std::uint32_t> seed) { fixedSeed = seed; }

bool OpeningBook::Open()
{
    if (stream_.is_open()) stream_.close();
    stream_.open(fileName_, std::ios::binary);
    if (!stream_.is_open()) return false;
    stream_.clear();
    stream_.seekg(0);
    return true;
}

bool OpeningBook::Lookup(const Position& position, BookRecord& record)
{
    if (!stream_.is_open()) return false;
    stream_.clear();
    stream_.seekg(0, std::ios::end);
    const std::streamoff size = stream_.tellg();
    if (size < 0) return false;
    std::int64_t low = 0, high = size / BookRecordBytes - 1;
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        unsigned char bytes[BookRecordBytes];
        stream_.seekg(mid * BookRecordBytes);
        if (!stream_.read(reinterpret_cast<char*>(bytes), BookRecordBytes)) return false;
        const std::uint64_t key = ReadLittle(bytes, 8);
        if (key == position.key) {
            record.key = key;
            record.whiteWins = static_cast<std::uint32_t>(ReadLittle(bytes + 8, 4));
            record.blackWins = static_cast<std::uint32_t>(ReadLittle(bytes + 12, 4));
            record.draws = static_cast<std::uint32_t>(ReadLittle(bytes + 16, 4));
            record.annotation = static_cast<std::uint32_t>(ReadLittle(bytes + 20, 4));
            return true;
        }
        if (key < position.key) low = mid + 1;
        else high = mid - 1;
    }
    return false;
}

std::uint64_t OpeningBook::CountBookMoves(Position& position, int& moveCount, std::uint64_t& whiteWins,
                                          std::uint64_t& draws, std::uint64_t& blackWins)
{
    moveCount = 0;
    whiteWins = draws = blackWins = 0;
    if (!Open()) {
        LogOnly("I can't open file %s!\n", fileName_.c_str());
        return 0;
    }
    Move list[MoveListSize];
    const int count = Generate(position, list);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        position.MakeMove(list[i]);
        int inSearch = 0, inGame = 0;
        BookRecord r;
        if (!position.OpponentInCheck()) {
            position.CountRepetitions(0, inSearch, inGame);
            if (inGame < 3 && Lookup(position, r)) {
                ++moveCount;
                whiteWins += r.whiteWins;
                draws += r.draws;
                blackWins += r.blackWins;
                total += static_cast<std::uint64_t>(r.whiteWins) + r.draws + r.blackWins;
            }
        }
        position.UnmakeMove();
    }
    return total;
}

const char* OpeningBook::AnnotationText(std::uint32_t code)
{
    switch (code) {
    case 1: return "!!";
    case 2: return "!";
    case 4: return "!?";
    case 8: return "?!";
    case 16: return "?";
    case 32: return "??";
    default: return " ";
    }
}

Move OpeningBook::ChooseMove(Position& position)
{
    if (!Open()) {
        LogOnly("I can't open file %s!\n", fileName_.c_str());
        return 0;
    }
    platform::Rand15 random(fixedSeed ? *fixedSeed : static_cast<std::uint32_t>(std::time(nullptr)));
    int moveCount = 0;
    std::uint64_t whiteWins, draws, blackWins;
    const std::uint64_t total = CountBookMoves(position, moveCount, whiteWins, draws, blackWins);
    if (moveCount == 0) {
        LogOnly("This position don't have moves in the book\n");
        return 0;
    }
    LogOnly("This position has been played %lu times\n", static_cast<unsigned long>(total));
    LogOnly("and there are %d possible moves in the book\n", moveCount);
    Move list[MoveListSize];
    const int count = Generate(position, list);
    struct Candidate {
        Move move;
        std::int64_t weight;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < count; ++i) {
        position.MakeMove(list[i]);
        if (position.OpponentInCheck()) {
            position.UnmakeMove();
            continue;
        }
        int inSearch = 0, inGame = 0;
        position.CountRepetitions(0, inSearch, inGame);
        if (inGame >= 3) {
            position.UnmakeMove();
            position.bookOff = 70;
            return 0;
        }
        BookRecord r;
        if (!Lookup(position, r)) {
            position.UnmakeMove();
            continue;
        }
        const std::int64_t wins = r.whiteWins, losses = r.blackWins, half = r.draws / 2;
        std::int64_t w = position.side == WhiteSide ? half - wins + losses : half - losses + wins;
        switch (r.annotation) {
        case 1: w *= 4; break;
        case 2: w *= 3; break;
        case 4: w *= 2; break;
        case 8: w /= 2; break;
        case 16: w /= 3; break;
        case 32: w /= 4; break;
        default: break;
        }
        LogOnly("(%s%s) + %5u - %5u = %5u score %5ld\n", position.MoveToText(list[i]).c_str(),
                AnnotationText(r.annotation), r.whiteWins, r.blackWins, r.draws, static_cast<long>(w));
        candidates.push_back({list[i], w});
        position.UnmakeMove();
    }
    std::int64_t max = -32767;
    for (const Candidate& c : candidates)
        if (c.weight > max) max = c.weight;
    for (Candidate& c : candidates) {
        if (15 * c.weight > max) {
            const float share = static_cast<float>(random.next()) * 3.0518509e-5f * static_cast<float>(max) * 1.2f;
            c.weight += static_cast<std::int64_t>(share);
        } else {
            c.weight = 0;
        }
    }
    Move best = 0;
    std::int64_t bestWeight = -32767;
    for (const Candidate& c : candidates)
        if (c.weight > bestWeight) {
            bestWeight = c.weight;
            best = c.move;
        }
    return best;
}

} // namespace torvek
