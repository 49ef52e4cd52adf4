#include "book/opening_book.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "game/game_record.h"
#include "game/setup.h"
#include "moves/make_move.h"
#include "platform/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace nessary {

std::ifstream mainBookStream, styleBookStream;

namespace {

uint32_t randomState = 1;

constexpr int64_t kInitialRoom = 1000000;
constexpr int64_t kRoomStep = 100000;

inline int codeAt(int sq) { return board.squares[sq].code; }

// Square of key position i: 0 = a1, 1 = b1, ..., 63 = h8.
int squareOfKeyIndex(int i) { return squareOf(i % 8 + 1, i / 8 + 1); }

void readKeyInto(BookRecord& r) {
    for (int i = 0; i < 32; ++i) {
        const int low = codeAt(squareOfKeyIndex(2 * i)), high = codeAt(squareOfKeyIndex(2 * i + 1));
        r.squares[i] = static_cast<uint8_t>(high * 16 + low);
    }
    r.side = static_cast<uint8_t>(board.sideToMove);
}

BookRecord notFound(BookRecord key) {
    key.category = NotInBook;
    key.weight = -1;
    return key;
}

// Looks up the position after side C's move `m` (the side to move already flipped).
// A move the make routine refuses leaves the board as it was; that board is looked up.
template <int C> BookRecord lookUpAfter(Move m, std::ifstream& stream, uint32_t areaBytes) {
    const int made = makeFor<C>(board.inCheck, 0, m);
    const BookRecord r = LookUpBookPosition(stream, areaBytes);
    if (made) unmakeFor<C>(m);
    return r;
}

template <int C> ScoredMove* chooseBookMove(ScoredMove* first, ScoredMove* end) {
    EngineState& s = engineState;
    if (s.uciMode == 0 && s.bookMisses >= 3) return end;
    int64_t n = end - first;
    int64_t weight[kMoveListSize];
    auto removeAt = [&](int64_t i) {
        --n;
        first[i] = first[n];
        weight[i] = weight[n];
    };

    board.sideToMove = 1 - C;
    bool excellent = false;
    for (int64_t i = 0; i < n;) {
        const BookRecord r = lookUpAfter<C>(first[i].move, styleBookStream, s.styleBookBytes);
        int64_t w;
        if (IsNotFound(r) || r.category == Neutral) {
            w = 1;
        } else if (r.category == (C == 0 ? GoodForWhite : GoodForBlack)) {
            w = 7;
        } else if (r.category == Excellent) {
            w = 10;
            excellent = true;
        } else {
            first[i] = first[--n];
            continue;
        }
        weight[i++] = w;
    }
    if (excellent)
        for (int64_t i = 0; i < n;) {
            if (weight[i] != 10) removeAt(i);
            else ++i;
        }
    for (int64_t i = 0; i < n; ++i) {
        const BookRecord r = lookUpAfter<C>(first[i].move, mainBookStream, s.mainBookBytes);
        if (!IsNotFound(r) && r.weight > 0) weight[i] *= r.weight;
    }
    board.sideToMove = C;

    bool any = false;
    for (int64_t i = 0; i < n; ++i) any = any || weight[i] > 1;
    if (!any) {
        ++s.bookMisses;
        return first + n;
    }

    for (int64_t i = 0; i < n; ++i)
        if (weight[i] == 1) weight[i] = 0;
    for (int64_t i = 0; i < n;) {
        if (weight[i] == 0) removeAt(i);
        else ++i;
    }
    auto total = [&] {
        int64_t sum = 0;
        for (int64_t i = 0; i < n; ++i) sum += weight[i];
        return sum;
    };
    int64_t sum = total();
    while (sum > 32000) {
        for (int64_t i = 0; i < n; ++i) weight[i] /= 2;
        sum = total();
    }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j)
            if (weight[i] < weight[j]) {
                std::swap(weight[i], weight[j]);
                std::swap(first[i], first[j]);
            }

    for (int64_t i = 0; i < n; ++i) {
        char share[32];
        std::snprintf(share, sizeof share, "%5g", static_cast<double>(weight[i] * 1000 / sum) / 10);
        printLine(MoveToText(first[i].move) + "\t" + share + " %");
    }

    const int64_t r = BookRandom() % sum;
    int64_t running = 0;
    for (int64_t i = 0; i < n; ++i) {
        running += weight[i];
        if (running > r) {
            first[0] = first[i];
            return first + 1;
        }
    }
    return first + 1;  // not reached: the running total ends at sum > r
}

// Room for `room` records; false when the memory is not there.
bool reserve(std::vector<BookRecord>& records, int64_t room) {
    try {
        records.reserve(static_cast<size_t>(room));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A trailing "!" or "?" is the annotation; a "!" before it makes it "!!" (so "!?" counts as "!!").
std::string takeAnnotation(std::string& word) {
    std::string annotation;
    if (!word.empty() && (word.back() == '!' || word.back() == '?')) {
        annotation = word.back();
        word.pop_back();
        if (!word.empty() && word.back() == '!') {
            word.pop_back();
            annotation = "!!";
        }
    }
    return annotation;
}

int categoryOf(const std::string& annotation, int mover) {
    if (annotation == "!!") return Excellent;
    if (annotation == "!") return mover == 0 ? GoodForWhite : GoodForBlack;
    if (annotation == "?") return mover == 0 ? GoodForBlack : GoodForWhite;
    return Neutral;
}

// A "!" of the side that moved: good for it, with its opponent now to move.
bool moversGoodMove(int category, int sideNowToMove) {
    return (category == GoodForWhite && sideNowToMove == 1) || (category == GoodForBlack && sideNowToMove == 0);
}

} // namespace

void EncodeBookRecord(const BookRecord& r, unsigned char out[kBookRecordBytes]) {
    for (size_t i = 0; i < r.squares.size(); ++i) out[i] = r.squares[i];
    out[32] = r.side;
    out[33] = r.category;
    out[34] = r.reserved[0];
    out[35] = r.reserved[1];
    const uint32_t w = static_cast<uint32_t>(r.weight);
    for (int i = 0; i < 4; ++i) out[36 + i] = static_cast<unsigned char>(w >> (8 * i));
}

BookRecord DecodeBookRecord(const unsigned char in[kBookRecordBytes]) {
    BookRecord r;
    for (size_t i = 0; i < r.squares.size(); ++i) r.squares[i] = in[i];
    r.side = in[32];
    r.category = in[33];
    r.reserved = {in[34], in[35]};
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(in[36 + i]) << (8 * i);
    r.weight = static_cast<int32_t>(w);
    return r;
}

BookRecord BookHeaderRecord() {
    unsigned char bytes[kBookRecordBytes] = {};
    std::memcpy(bytes, kBookHeaderText, sizeof kBookHeaderText);  // the text and its zero byte
    return DecodeBookRecord(bytes);
}

BookRecord CurrentBookKey() {
    BookRecord r;
    readKeyInto(r);
    return r;
}

int CompareBookKeys(const BookRecord& a, const BookRecord& b) {
    for (size_t i = 0; i < kBookKeyBytes; ++i) {
        const int x = static_cast<int8_t>(i < 32 ? a.squares[i] : a.side);
        const int y = static_cast<int8_t>(i < 32 ? b.squares[i] : b.side);
        if (x != y) return x - y;
    }
    return 0;
}

uint32_t LoadBook(const std::string& fileName, std::ifstream& stream, bool quiet) {
    if (stream.is_open()) stream.close();
    stream.clear();
    stream.open(fileName, std::ios::binary);
    int64_t end = -1;
    std::error_code error;
    if (!stream.is_open() && !std::filesystem::exists(fileName, error)) {
        // Not there at all is no damage. On a pipe the start-up speaks XBoard, so
        // the note goes out as a comment; a person at a terminal reads it plain.
        const std::string note = "no opening book " + fileName;
        if (!quiet) printLine(engineState.uciMode == 0 && !platform::stdinIsTerminal() ? "# " + note : note);
        return 0;
    }
    if (stream.is_open()) {
        stream.seekg(0, std::ios::end);
        end = static_cast<int64_t>(stream.tellg());
    }
    if (end < 4 || end - 4 > int64_t{UINT32_MAX} || (end - 4) % kBookRecordBytes != 0) {
        if (!quiet) print("ERROR: opening book was damaged\n");
        if (stream.is_open()) stream.close();
        return 0;
    }
    const uint32_t size = static_cast<uint32_t>(end - 4);
    if (!quiet) print("found " + std::to_string(size / kBookRecordBytes) + " positions in opening book\n");
    return size;
}

BookRecord LookUpBookPosition(std::ifstream& stream, uint32_t areaBytes) {
    const BookRecord key = CurrentBookKey();
    if (!stream.is_open()) return notFound(key);
    // Signed: an area of fewer than two records has no position records at all.
    int64_t low = 1, high = static_cast<int64_t>(areaBytes / kBookRecordBytes) - 1;
    while (low <= high) {
        const int64_t middle = low + (high - low) / 2;
        stream.clear();
        stream.seekg(static_cast<std::streamoff>(4 + kBookRecordBytes * middle));
        unsigned char bytes[kBookRecordBytes];
        if (!stream || !stream.read(reinterpret_cast<char*>(bytes), kBookRecordBytes)) break;
        const BookRecord record = DecodeBookRecord(bytes);
        const int c = CompareBookKeys(key, record);
        if (c == 0) return record;
        if (c < 0) high = middle - 1;
        else low = middle + 1;
    }
    stream.clear();
    return notFound(key);
}

ScoredMove* ChooseBookMoveWhite(ScoredMove* first, ScoredMove* end) { return chooseBookMove<0>(first, end); }
ScoredMove* ChooseBookMoveBlack(ScoredMove* first, ScoredMove* end) { return chooseBookMove<1>(first, end); }

void AddBookPosition(std::vector<BookRecord>& records, int category) {
    BookRecord key = CurrentBookKey();
    key.category = static_cast<uint8_t>(category);
    const bool good = moversGoodMove(category, key.side);
    const auto at = std::lower_bound(records.begin() + 1, records.end(), key,
                                     [](const BookRecord& a, const BookRecord& b) { return CompareBookKeys(a, b) < 0; });
    if (at != records.end() && CompareBookKeys(*at, key) == 0) {
        if (category == Neutral) {
            at->weight += 2;
        } else {
            at->category = static_cast<uint8_t>(category);
            if (good) at->weight += 7;
        }
        return;
    }
    key.weight = good ? 7 : category == Neutral ? 2 : 0;
    records.insert(at, key);
}

bool SaveBook(const std::string& fileName, const std::vector<BookRecord>& records) {
    std::string bytes;
    const uint32_t count = static_cast<uint32_t>(records.size());
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(count >> (8 * i));
    unsigned char record[kBookRecordBytes];
    for (const BookRecord& r : records) {
        EncodeBookRecord(r, record);
        bytes.append(reinterpret_cast<const char*>(record), kBookRecordBytes);
    }
    if (!ReplaceFile(fileName, bytes)) {
        printLine("ERROR: cannot write " + fileName);
        return false;
    }
    printLine("Saved " + std::to_string(records.size()) + " positions");
    return true;
}

void ConvertStyleBook(const std::string& fileName) {
    // A folder opens but reads as empty: it would replace the style book by an empty one.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return;
    std::ifstream text(fileName);
    if (!text) return;
    printLine("Converting style book...");
    std::vector<BookRecord> records;
    if (!reserve(records, kInitialRoom)) {
        printLine("Not enough memory");
        return;
    }
    records.push_back(BookHeaderRecord());
    // The search tables are cleared once, at the end: every game only needs the board.
    SetupStartBoard();
    int64_t games = 0;
    bool inTag = false;
    std::string word;
    while (text >> word) {
        if (inTag) {
            inTag = word.back() != ']';
            continue;
        }
        if (word.front() == '[') {
            ++games;
            print(std::to_string(games) + "\r");
            SetupStartBoard();
            inTag = word.back() != ']';
            continue;
        }
        const std::string annotation = takeAnnotation(word);
        const int mover = board.sideToMove;
        const Move m = ParseSanMove(word, 1);
        // The mover's real check state: castling out of check stays refused, and every
        // other move still gets the make routine's legality test.
        if (!m || !MakeForSide(mover, board.inCheck, 0, m)) {
            printLine("ERROR: bad style book, line " + std::to_string(2 * games));
            SetupStartPosition();
            return;
        }
        board.sideToMove = 1 - mover;
        board.epSquare = (m & kDoubleStepFlag) ? moveFrom(m) + (mover == 0 ? -10 : 10) : 0;
        board.inCheck = sideInCheck(board.sideToMove);
        AddBookPosition(records, categoryOf(annotation, mover));
        if (records.size() >= records.capacity()) {
            printLine("reallocate memory for style book ");
            if (!reserve(records, static_cast<int64_t>(records.capacity()) + kRoomStep)) {
                printLine("Not enough memory");
                SetupStartPosition();
                return;
            }
        }
    }
    printLine("Style book succesfull converted (" + std::to_string(records.size()) + " pos)");
    SetupStartPosition();
    if (SaveBook(kStyleBookFile, records))
        engineState.styleBookBytes = LoadBook(kStyleBookFile, styleBookStream, true);
}

void SeedBookRandom(uint32_t seed) { randomState = seed; }

int32_t BookRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7fff);
}

} // namespace nessary
