#include "book.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "commands.h"
#include "engine_io.h"
#include "moves.h"
#include "movetext.h"
#include "pgn.h"
#include "uci.h"

namespace cavore {

OpeningBook book;
platform::Rand15 bookRandom{static_cast<std::uint32_t>(std::time(nullptr))};

OpeningBook::OpeningBook() { bookRandom.seed(static_cast<std::uint32_t>(std::time(nullptr))); }

OpeningBook::~OpeningBook()
{
    if (file) std::fclose(file);
}

// Book messages also go to the log through the book's own handle.
static void bookMessage(const std::string& text)
{
    PrintLine("%s", text.c_str());
    if (!io.errorLogFile) io.errorLogFile = std::fopen(LogFileName, "a");
    if (io.errorLogFile) {
        std::fputs((text + "\n").c_str(), io.errorLogFile);
        std::fflush(io.errorLogFile);
    }
}

void book_close(OpeningBook& b)
{
    if (b.file) std::fclose(b.file);
    b.file = nullptr;
    b.entryCount = 0;
}

bool book_open(OpeningBook& b, const char* mode)
{
    if (b.fileName.empty()) return false;
    b.file = std::fopen(b.fileName.c_str(), mode);
    if (!b.file) {
        bookMessage("book_open(): can't open file '" + b.fileName + "': " + std::strerror(errno) + "\n");
        return false;
    }
    if (std::fseek(b.file, 0, SEEK_END) != 0) {
        bookMessage(std::string("Error while opening book fseek: ") + std::strerror(errno) + "\n");
        return true;
    }
    b.entryCount = std::ftell(b.file) / 16;
    if (mode[0] != 'w' && b.entryCount == 0) bookMessage("\nError?  Empty book file. Is that your intention?\n");
    return true;
}

std::uint64_t read_integer(int n, std::FILE* file, bool& ok)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            ok = false;
            return v;
        }
        v = v << 8 | static_cast<unsigned>(c);
    }
    return v;
}

void write_integer(int n, std::uint64_t value, std::FILE* file)
{
    for (int i = n - 1; i >= 0; --i)
        if (std::fputc(static_cast<int>((value >> (8 * i)) & 255), file) == EOF)
            Fatal("write_integer(): fputc(): %s\n", std::strerror(errno));
}

bool read_entry(OpeningBook& b, std::int64_t n, BookEntry& e)
{
    if (n < 0 || n >= b.entryCount || !b.file) return false;
    if (std::fseek(b.file, static_cast<long>(n * 16), SEEK_SET) != 0) Fatal("read_entry(): fseek(): %s\n", std::strerror(errno));
    bool ok = true;
    e.key = read_integer(8, b.file, ok);
    e.move = static_cast<std::uint16_t>(read_integer(2, b.file, ok));
    e.score = static_cast<std::uint16_t>(read_integer(2, b.file, ok));
    e.games = static_cast<std::uint16_t>(read_integer(2, b.file, ok));
    e.side = static_cast<std::uint16_t>(read_integer(2, b.file, ok));
    return ok;
}

void write_entry(OpeningBook& b, std::int64_t n, const BookEntry& e)
{
    if (n > 0 && std::fseek(b.file, static_cast<long>(n * 16), SEEK_SET) != 0)
        Fatal("write_entry(): fseek(): %s\n", std::strerror(errno));
    write_integer(8, e.key, b.file);
    write_integer(2, e.move, b.file);
    write_integer(2, e.score, b.file);
    write_integer(2, e.games, b.file);
    write_integer(2, e.side, b.file);
}

std::int64_t findEntry(OpeningBook& b, std::uint64_t key)
{
    std::int64_t lo = 0, hi = b.entryCount - 1;
    BookEntry e;
    while (lo < hi) {
        const std::int64_t mid = (lo + hi) / 2;
        if (!read_entry(b, mid, e)) return b.entryCount;
        if (key <= e.key) hi = mid;
        else lo = mid + 1;
    }
    if (!read_entry(b, lo, e)) return b.entryCount;
    return e.key == key ? lo : b.entryCount;
}

bool isClassed(const BookEntry& e)
{
    return e.games == ClassedGames && (e.score == ClassBest || e.score == ClassStrong || e.score == 0);
}

int entryPercent(const BookEntry& e)
{
    if (isClassed(e) || e.score == 0) return e.score;
    return e.score * 100 / std::max(2 * static_cast<int>(e.games), 1);
}

int collectBookMoves(OpeningBook& b, Board& position, std::vector<BookMove>& list)
{
    list.clear();
    int best = 0;
    BookEntry e;
    for (std::int64_t n = findEntry(b, position.hashKey); read_entry(b, n, e) && e.key == position.hashKey; ++n) {
        const bool strongClass = e.score == ClassBest || e.score == ClassStrong;
        const int value = strongClass ? e.score : entryPercent(e);
        if (e.move == 0) continue;
        MoveList legal;
        genLegalMoves(position, legal);
        bool ok = false;
        for (int i = 0; i < legal.count && !ok; ++i) ok = legal.move[i] == e.move;
        if (!ok) continue;
        list.push_back({e.move, value, e.score});
        if (!strongClass && !(e.games == ClassedGames && e.score == 0)) best = std::max(best, value);
    }
    return best;
}

Move chooseBookMove(OpeningBook& b, Board& position, int)
{
    std::vector<BookMove> list;
    int maxPct = collectBookMoves(b, position, list);
    if (maxPct < 1) maxPct = 1;
    Move choice = MoveNone;
    int bestKey = -1000000;
    bool bestMode = false;
    int sum = 0;
    for (const BookMove& m : list) {
        if (m.score == ClassBest && m.value == ClassBest) {
            if (!bestMode) {
                bestMode = true;
                bestKey = 0;
            }
            const int r = bookRandom.next();
            const int key = ClassBest - static_cast<int>(r / 32768.0 * 100);
            if (key > bestKey) {
                bestKey = key;
                choice = m.move;
            }
            continue;
        }
        if (bestMode) continue;
        const int weight = m.score == ClassStrong ? 5 * maxPct : m.value;
        sum += weight;
        const int x = sum == 0 ? 0 : static_cast<int>(bookRandom.next() / 32768.0 * sum);
        if (x < weight) choice = m.move;
    }
    return choice;
}

void showBookMoves(OpeningBook& b, Board& position)
{
    if (b.entryCount == 0) {
        PrintLine("no book");
        return;
    }
    BookEntry e;
    for (std::int64_t n = findEntry(b, position.hashKey); read_entry(b, n, e) && e.key == position.hashKey; ++n) {
        if (e.move == 0) continue;
        MoveList legal;
        genLegalMoves(position, legal);
        bool ok = false;
        for (int i = 0; i < legal.count && !ok; ++i) ok = legal.move[i] == e.move;
        if (!ok) continue;
        const std::string text = moveText(e.move);
        if (e.score == ClassBest) PrintLine("%s : !! (Allways move)", text.c_str());
        else if (e.score == ClassStrong) PrintLine("%s : ! (strong move)", text.c_str());
        else if (e.score > 0) PrintLine("%s : %d (%d)", text.c_str(), entryPercent(e), e.games);
        else PrintLine("%s : ? (never move)", text.c_str());
    }
}

void bookDrawTest(OpeningBook& b, Board& position)
{
    if (b.entryCount == 0) {
        PrintLine("no book");
        return;
    }
    std::vector<std::pair<Move, int>> counts;
    for (int i = 0; i < 1000; ++i) {
        const Move m = chooseBookMove(b, position, 1);
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == m; });
        if (it != counts.end()) ++it->second;
        else if (counts.size() < 256) counts.push_back({m, 1});
    }
    PrintLine("1000 bookmoves in current position distributed as:");
    for (const auto& c : counts) PrintLine("%s : %d", moveText(c.first).c_str(), c.second);
}

void bookDrawOnce(OpeningBook& b, Board& position)
{
    if (b.entryCount == 0) {
        PrintLine("no book");
        return;
    }
    chooseBookMove(b, position, 1);
}

// ---------------------------------------------------------------------------
// In-memory table for building

static void insertIndex(OpeningBook& b, std::int64_t number)
{
    std::int64_t slot = static_cast<std::uint32_t>(b.entries[number].key) & b.indexMask;
    while (b.index[slot] != -1) slot = (slot + 1) & b.indexMask;
    b.index[slot] = static_cast<std::int32_t>(number);
}

void book_alloc(OpeningBook& b)
{
    b.capacity = 1;
    b.indexMask = 1;
    b.entries.assign(1, BookEntry{});
    b.entryCount = 0;
    b.index.assign(2, -1);
}

void resize(OpeningBook& b)
{
    b.capacity *= 2;
    b.indexMask = 2 * b.capacity - 1;
    if (b.capacity * 24 >= 1048576) PrintLine("more space %gMB\n", b.capacity * 24 / 1048576.0);
    b.entries.resize(b.capacity);
    b.index.assign(2 * b.capacity, -1);
    for (std::int64_t i = 0; i < b.entryCount; ++i) insertIndex(b, i);
}

std::int64_t findOrAddEntry(OpeningBook& b, const Board& position, Move move)
{
    const std::uint64_t key = position.hashKey;
    for (;;) {
        std::int64_t slot = static_cast<std::uint32_t>(key) & b.indexMask;
        while (b.index[slot] != -1) {
            const BookEntry& e = b.entries[b.index[slot]];
            if (e.key == key && e.move == move) return b.index[slot];
            slot = (slot + 1) & b.indexMask;
        }
        if (b.entryCount == b.capacity) {
            resize(b);
            continue;
        }
        BookEntry& e = b.entries[b.entryCount];
        e = BookEntry{key, move, 0, 0, static_cast<std::uint16_t>(position.side)};
        b.index[slot] = static_cast<std::int32_t>(b.entryCount);
        return b.entryCount++;
    }
}

void halvePosition(OpeningBook& b, std::uint64_t key)
{
    for (std::int64_t i = 0; i < b.entryCount; ++i) {
        BookEntry& e = b.entries[i];
        if (e.key != key) continue;
        e.games = static_cast<std::uint16_t>((e.games + 1) / 2);
        if (e.score != ClassBest && e.score != ClassStrong && e.score != 0) e.score = static_cast<std::uint16_t>((e.score + 1) / 2);
    }
}

// Written beside the target and renamed when complete.
void book_save(OpeningBook& b, const std::string& fileName)
{
    const std::string temporary = fileName + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) Fatal("book_save(): can't open file \"%s\" for writing: %s\n", temporary.c_str(), std::strerror(errno));
    for (std::int64_t i = 0; i < b.entryCount; ++i) {
        const BookEntry& e = b.entries[i];
        write_integer(8, e.key, f);
        write_integer(2, e.move, f);
        write_integer(2, b.useScore ? e.score : 1, f);
        write_integer(2, !b.useScore || e.games == 0 ? 1 : e.games, f);
        write_integer(2, 0, f);
    }
    if (std::fclose(f) != 0) Fatal("book_save(): can't open file \"%s\" for writing: %s\n", temporary.c_str(), std::strerror(errno));
    std::error_code ec;
    std::filesystem::rename(temporary, fileName, ec);
    if (ec) Fatal("book_save(): can't open file \"%s\" for writing: %s\n", fileName.c_str(), ec.message().c_str());
}

// ---------------------------------------------------------------------------
// Building from PGN

static int passValue(const OpeningBook& b, const BookEntry& e)
{
    if (!b.useScore) return 1;
    if (e.score == ClassBest || e.score == ClassStrong || e.score == 0) return e.score;
    return entryPercent(e);
}

static bool entryPasses(const OpeningBook& b, const BookEntry& e)
{
    if (e.games < b.minGames) return false;
    const int v = passValue(b, e);
    if (v < b.minScore && !(v == 0 && e.games == ClassedGames)) return false;
    if (b.blackOnly && e.side == 0) return false;
    if (b.whiteOnly && e.side == 1) return false;
    return true;
}

static void loadGames(OpeningBook& b, const std::string& pgnName)
{
    PgnReader r;
    pgn_open(r, pgnName);
    int games = 0;
    while (readGameHeader(r)) {
        PositionCommand(board, "position startpos");
        int result = r.resultTag == "1-0" ? 1 : r.resultTag == "0-1" ? -1 : 0;
        int ply = 0;
        bool skipping = false;
        std::string move, glyph;
        for (;;) {
            glyph.clear();
            if (!nextPgnMove(r, move, glyph, 256)) break;
            if (skipping || ply >= b.maxPly) continue;
            const Move m = sanToMove(board, move);
            if (m == MoveNone) {
                PrintLine("illegal move '%s' at line %d, pos %d, game %d\n", move.c_str(), r.moveLine, r.moveColumn, games);
                skipping = true;
                continue;
            }
            BookEntry& e = b.entries[findOrAddEntry(b, board, m)];
            if (glyph == "!!") {
                e.score = ClassBest;
                e.games = ClassedGames;
            } else if (glyph == "!") {
                e.score = ClassStrong;
                e.games = ClassedGames;
            } else if (glyph == "?" || glyph == "??") {
                e.score = 0;
                e.games = ClassedGames;
            } else if (!isClassed(e)) {
                e.score = static_cast<std::uint16_t>(e.score + result + 1);
                e.games = static_cast<std::uint16_t>(e.games + 1);
            }
            if ((e.score >= 16384 && e.score <= 16483) || e.games > ClassedGames) halvePosition(b, board.hashKey);
            UndoInfo u;
            makeMove(board, m, u);
            ++ply;
            result = -result;
        }
        ++games;
        if (games % 10000 == 0) PrintLine("at game number %d, line %d", games, r.line);
    }
    std::fclose(r.file);
    PrintLine("%d games with alltogether %lld entries\n", games, static_cast<long long>(b.entryCount));
}

static void buildBook(OpeningBook& b, const std::string& pgnName, const std::string& bookName)
{
    book_alloc(b);
    PrintLine("loading games");
    loadGames(b, pgnName);
    PrintLine("applying conditions");
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < b.entryCount; ++i)
        if (entryPasses(b, b.entries[i])) b.entries[kept++] = b.entries[i];
    b.entryCount = kept;
    PrintLine("%lld entries.\n", static_cast<long long>(kept));
    PrintLine("sort");
    std::sort(b.entries.begin(), b.entries.begin() + kept, [&](const BookEntry& x, const BookEntry& y) {
        if (x.key != y.key) return x.key < y.key;
        return passValue(book, x) > passValue(book, y);
    });
    PrintLine("save");
    book_save(b, bookName);
    PrintLine("%s", "");
}

void makebook(OpeningBook& b, const std::string& text)
{
    b.useScore = 1;
    std::string pgnName = "book.pgn", bookName = "cavore.book";
    int maxPly = 999, minGames = 3;
    double minScore = 50;
    bool white = false, black = false, cancel = false;
    std::size_t at = 0;
    auto nextWord = [&]() {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) {
            at = text.size();
            return std::string();
        }
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        std::string w = text.substr(at, end - at);
        at = end;
        return w;
    };
    for (;;) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const std::string rest = text.substr(at);
        const std::string word = nextWord();
        if (word == "-pgn") {
            const std::string w = nextWord();
            if (w.empty()) PrintLine("No pgn file given - will use book.pgn");
            else pgnName = w;
        } else if (word == "-book") {
            const std::string w = nextWord();
            if (w.empty()) PrintLine("No book file given - will use cavore.book");
            else bookName = w;
        } else if (word == "-maxply") {
            maxPly = std::atoi(nextWord().c_str());
            if (maxPly < 1) {
                PrintLine("Error in -maxply. Should be a value > 0");
                cancel = true;
            }
        } else if (word == "-mingame") {
            minGames = std::atoi(nextWord().c_str());
            if (minGames < 0) {
                PrintLine("Error in -mingame. Should be a value >= 0");
                cancel = true;
            }
        } else if (word == "-minscore") {
            minScore = std::atof(nextWord().c_str());
            if (minScore < 0 || minScore > 100) {
                PrintLine("Error in -minscore. Should be a value 0-100, where 0 is all lost, 50 is even, 100 is all won");
                cancel = true;
            }
        } else if (word == "-white") {
            white = true;
        } else if (word == "-black") {
            black = true;
        } else if (word == "-noscore") {
        } else {
            PrintLine("unknown parameter in makebook: '%s' ", rest.c_str());
        }
    }
    if (cancel) return;
    b.minScore = minScore;
    b.blackOnly = black && !white;
    b.whiteOnly = white && !black;
    b.minGames = minGames;
    b.maxPly = maxPly;
    b.useScore = 1;
    buildBook(b, pgnName, bookName);
}

// ---------------------------------------------------------------------------
// Merging

static std::vector<BookEntry> readGroup(OpeningBook& b, std::int64_t first)
{
    std::vector<BookEntry> group;
    BookEntry e, head;
    if (!read_entry(b, first, head)) return group;
    for (std::int64_t n = first; read_entry(b, n, e) && e.key == head.key; ++n) group.push_back(e);
    return group;
}

static void writeRecord(std::FILE* f, const BookEntry& e)
{
    write_integer(8, e.key, f);
    write_integer(2, e.move, f);
    write_integer(2, e.score, f);
    write_integer(2, e.games, f);
    write_integer(2, e.side, f);
}

static void mergeGroups(std::vector<BookEntry>& B, std::FILE* out, std::vector<BookEntry>& A, int& counter1, int& counter2)
{
    std::vector<bool> used(B.size(), false);
    for (BookEntry& a : A) {
        std::size_t j = 0;
        while (j < B.size() && (used[j] || B[j].move != a.move)) ++j;
        if (j < B.size()) {
            const BookEntry& b = B[j];
            if (a.score == ClassBest || b.score == ClassBest) {
                a.score = ClassBest;
                a.games = std::max(a.games, b.games);
            } else if (a.score == ClassStrong || b.score == ClassStrong) {
                a.score = ClassStrong;
                a.games = std::max(a.games, b.games);
            } else if (a.score != 0 && b.score != 0) {
                a.score = static_cast<std::uint16_t>(std::min(a.score + b.score, 16379));
                a.games = static_cast<std::uint16_t>(std::min(a.games + b.games, 32762));
            } else {
                a.score = 0;
                a.games = std::max(a.games, b.games);
            }
            used[j] = true;
            ++counter1;
            ++counter2;
        } else {
            ++counter1;
        }
    }
    for (std::size_t j = 0; j < B.size(); ++j)
        if (!used[j]) {
            A.push_back(B[j]);
            ++counter2;
        }
    std::stable_sort(A.begin(), A.end(), [](const BookEntry& x, const BookEntry& y) { return x.score > y.score; });
    for (const BookEntry& e : A) writeRecord(out, e);
}

void mergebooks(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (names.size() < 3) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        names.push_back(text.substr(at, end - at));
        at = end;
    }
    if (names.size() < 1) return PrintLine("No book file given");
    if (names.size() < 2) return PrintLine("No book2 file given");
    if (names.size() < 3) return PrintLine("No book3 (newbook) file given");
    OpeningBook one, two;
    one.fileName = names[0];
    two.fileName = names[1];
    if (!book_open(one, "rb") || !book_open(two, "rb")) return;
    const std::string temporary = names[2] + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        bookMessage("book_open(): can't open file '" + names[2] + "': " + std::strerror(errno) + "\n");
        return;
    }
    std::int64_t i = 0, j = 0;
    int counter1 = 0, counter2 = 0;
    for (;;) {
        BookEntry a, b;
        const bool hasA = read_entry(one, i, a), hasB = read_entry(two, j, b);
        if (!hasA && !hasB) break;
        if (!hasB || (hasA && a.key < b.key)) {
            writeRecord(out, a);
            ++i;
        } else if (!hasA || b.key < a.key) {
            writeRecord(out, b);
            ++j;
        } else {
            std::vector<BookEntry> A = readGroup(one, i), B = readGroup(two, j);
            i += static_cast<std::int64_t>(A.size());
            j += static_cast<std::int64_t>(B.size());
            mergeGroups(B, out, A, counter1, counter2);
        }
    }
    if (std::fclose(out) != 0) Fatal("during close fclose(): %s\n", std::strerror(errno));
    std::error_code ec;
    std::filesystem::rename(temporary, names[2], ec);
    if (ec) Fatal("during close fclose(): %s\n", ec.message().c_str());
    PrintLine("from book1: %lld, from book2: %lld", static_cast<long long>(i), static_cast<long long>(j));
    PrintLine("merged entries: book1>=book2: %d, book2>book1 %d", counter1, counter2);
    PrintLine("merge ok");
}

void showBookHelp()
{
    static const char* const lines[] = {
        "\n\n\nTo create a book example:",
        "makebook -pgn book.pgn -book cavore.book -mingame 4 -maxply 20 -minscore 50",
        " will use book.pgn to create the bookfile cavore.book.",
        " Each move needs at least 4 games to be included in the book.",
        " The first 20 plies (10 first moves) in every game will be used for the book",
        " -minscore is a value between 0 and 100. 0 means all lost and 50 means even",
        " and finally 100 means all won.",
        " In this case only moves with the average result of draw or better ",
        " will be included in the book.",
        " NAGs can be used like 1.e4! a6? 2.d4!!  where:",
        " ! = often this move, !! = only this move, ? and ?? = never use this move",
        " If Cavore find a !! in play, no other moves will be considered but ",
        " if there are 2 or more !! from the same position one of the !! moves ",
        " will be used randomly. If Cavore find a ! in play, that move will be played",
        " more often than the other moves",
        " Learning will change the statistics but NAGs will never be touched",
        "",
        "makebook -pgn pgn/book.pgn -book c:/games/books/cavore.book white",
        " will make a book with only white-moves. ",
        " Default vaules -mingame=3, -maxply=9999, -minscore=50",
        " the parameter black can be used for black-moves only",
        "",
        "to merge 2 books example:",
        "mergebooks old1.book old2.book new.book ",
        " will merge old1.book and old2.book in order to create new.book  ",
        " if a move is in only one of them it will allways be included",
        " When a move is found in both old1 and old2 the sum will be used",
        " except if at least one of them is a NAG",
        " NAG always have precedence and !! over ! over ?",
        "",
        "bookmoves   will display all moves from current position with their values",
        "1000test\twill get 1000 book moves in current pos and present the reult",
        "",
    };
    for (const char* line : lines) PrintLine("%s", line);
}

} // namespace cavore
