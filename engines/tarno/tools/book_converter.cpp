#include "book_converter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "book/book_iterator.h"
#include "book/book_moves.h"

namespace tarno {

namespace {

// Index of the key numbers: 64 * kind + square, kind 0 black pawn, 1 white
// pawn, ..., 11 white king; then castling, en-passant files, side to move.
constexpr int kCastlingKeys = 768, kEnPassantKeys = 772, kWhiteToMoveKey = 780, kKeyCount = 781;

int KeyKind(int code) { return (code - 1) / 2 * 2 + (IsWhiteCode(code) ? 1 : 0); }

// Placement and side to move: what a book lookup compares.
std::string PlacementOf(const GenPosition& p)
{
    std::string text(65, '\0');
    for (int s = 0; s < 64; ++s)
        text[s] = static_cast<char>(p.squares[s]);
    text[64] = static_cast<char>(p.whiteToMove);
    return text;
}

struct ListMove {
    StdMove move;
    int weight;
};

class Converter {
public:
    explicit Converter(const SourceBook& source) : source_(source) {}

    CompressedBook Run()
    {
        const GenPosition& start = StandardStartPosition();
        expanded_.insert(PlacementOf(start));
        Expand(start, ListOf(start), 0);
        CompressedBook book = EmptyConvertedBook();
        for (CompressedMove r : records_)
            book.records.SetAt(book.records.count, r);
        return book;
    }

private:
    // The position's moves, heaviest first, weights scaled to 1..7.
    std::vector<ListMove> ListOf(const GenPosition& p) const
    {
        std::vector<ListMove> list;
        for (const SourceEntry& e : source_.EntriesOf(source_.Key(p))) {
            if (e.weight == 0)
                continue;
            StdMove move = SourceBook::MoveOf(p, e.move);
            if (move == 0)
                continue;
            bool seen = std::any_of(list.begin(), list.end(), [&](const ListMove& m) { return m.move == move; });
            if (!seen)
                list.push_back({move, e.weight});
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const ListMove& a, const ListMove& b) { return a.weight > b.weight; });
        if (list.size() > static_cast<std::size_t>(kConvertedListLimit))
            list.resize(kConvertedListLimit);
        if (!list.empty()) {
            int largest = list.front().weight;
            for (ListMove& m : list)
                m.weight = std::max(1, (7 * m.weight + largest / 2) / largest);
        }
        return list;
    }

    void Expand(const GenPosition& p, const std::vector<ListMove>& list, int depth)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            StdMove move = list[i].move;
            std::size_t index = records_.size();
            records_.push_back(MakeRecord(EncodeBookMove(move), list[i].weight, false, i + 1 < list.size()));
            if (depth + 1 >= kConvertedLineLimit)
                continue;
            GenPosition child = p;
            int from = StdOrigin(move), to = StdDestination(move);
            MakeGenMove(child, from % 8, from / 8, to % 8, to / 8, StdPromotion(move), StdIsCastling(move));
            std::string placement = PlacementOf(child);
            if (expanded_.count(placement) != 0)
                continue;
            std::vector<ListMove> childList = ListOf(child);
            if (childList.empty())
                continue;
            expanded_.insert(placement);
            records_[index] |= kHasContinuation;
            Expand(child, childList, depth + 1);
        }
    }

    const SourceBook& source_;
    std::unordered_set<std::string> expanded_;
    std::vector<CompressedMove> records_;
};

bool WalkList(const CompressedBook& book, std::int32_t& at, const GenPosition& p, int depth, BookFacts& facts,
              std::string& error)
{
    int count = 0;
    for (;;) {
        if (at >= book.GetSize()) {
            error = "a list runs past the last record";
            return false;
        }
        if (depth >= 1024) {
            error = "a line is deeper than 1024 plies";
            return false;
        }
        CompressedMove record = book.records[at];
        StdMove move = DecodeBookMove(p, RecordCode(record));
        int from = StdOrigin(move), to = StdDestination(move);
        if (move == 0 || !IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, StdPiece(move), StdPromotion(move),
                                         StdIsCastling(move))) {
            error = "record " + std::to_string(at) + " is no legal move of its position";
            return false;
        }
        ++count;
        facts.deepestLine = std::max(facts.deepestLine, depth + 1);
        ++at;
        if (record & kHasContinuation) {
            GenPosition child = p;
            MakeGenMove(child, from % 8, from / 8, to % 8, to / 8, StdPromotion(move), StdIsCastling(move));
            if (!WalkList(book, at, child, depth + 1, facts, error))
                return false;
        }
        if ((record & kHasSibling) == 0)
            break;
    }
    facts.longestList = std::max(facts.longestList, count);
    return true;
}

std::uint64_t ReadBigEndian(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

bool SourceBook::LoadKeys(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    keys.clear();
    std::string line;
    while (std::getline(in, line) && keys.size() < kKeyCount) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        char* end = nullptr;
        std::uint64_t value = std::strtoull(line.c_str(), &end, 16);
        if (end == line.c_str()) {
            error = "not a key number in " + path + ": " + line;
            return false;
        }
        keys.push_back(value);
    }
    if (keys.size() != kKeyCount) {
        error = path + " holds " + std::to_string(keys.size()) + " key numbers, not 781";
        return false;
    }
    return true;
}

bool SourceBook::LoadEntries(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    entries.clear();
    unsigned char raw[16];
    while (in.read(reinterpret_cast<char*>(raw), sizeof raw))
        entries.push_back({ReadBigEndian(raw, 8), static_cast<std::uint16_t>(ReadBigEndian(raw + 8, 2)),
                           static_cast<std::uint16_t>(ReadBigEndian(raw + 10, 2))});
    if (in.gcount() != 0) {
        error = path + " ends inside an entry";
        return false;
    }
    if (!std::is_sorted(entries.begin(), entries.end(),
                        [](const SourceEntry& a, const SourceEntry& b) { return a.key < b.key; })) {
        error = path + " is not sorted by key";
        return false;
    }
    return true;
}

std::uint64_t SourceBook::Key(const GenPosition& p) const
{
    std::uint64_t key = 0;
    for (int s = 0; s < 64; ++s) {
        int code = p.squares[s];
        if (code >= 1 && code <= 12)
            key ^= keys[64 * KeyKind(code) + s];
    }
    for (int bit = 0; bit < 4; ++bit)
        if (p.castling & (1 << bit))
            key ^= keys[kCastlingKeys + bit];
    if (p.epPawn >= 0 && p.epPawn < 64) {
        int file = p.epPawn % 8;
        int taker = p.whiteToMove ? kWhitePawn : kBlackPawn;
        if ((file > 0 && p.squares[p.epPawn - 1] == taker) || (file < 7 && p.squares[p.epPawn + 1] == taker))
            key ^= keys[kEnPassantKeys + file];
    }
    if (p.whiteToMove)
        key ^= keys[kWhiteToMoveKey];
    return key;
}

std::vector<SourceEntry> SourceBook::EntriesOf(std::uint64_t key) const
{
    auto first = std::lower_bound(entries.begin(), entries.end(), key,
                                  [](const SourceEntry& e, std::uint64_t k) { return e.key < k; });
    std::vector<SourceEntry> found;
    for (auto it = first; it != entries.end() && it->key == key; ++it)
        found.push_back(*it);
    return found;
}

StdMove SourceBook::MoveOf(const GenPosition& p, std::uint16_t raw)
{
    int to = raw & 63, from = (raw >> 6) & 63, promotionKind = (raw >> 12) & 7;
    int piece = p.squares[from];
    if (piece < 1 || piece > 12 || IsWhiteCode(piece) != (p.whiteToMove != 0) || promotionKind > 4)
        return 0;
    bool white = IsWhiteCode(piece);
    StdMove move;
    if ((piece == kWhiteKing || piece == kBlackKing) && p.squares[to] == (white ? kWhiteRook : kBlackRook) &&
        from / 8 == to / 8) {
        // Castling: the king moves onto its own rook.
        int destination = (from / 8) * 8 + (to % 8 > from % 8 ? 6 : 2);
        if (!IsLegalGenMove(p, from % 8, from / 8, destination % 8, destination / 8, piece, 0, true))
            return 0;
        move = EncodeCastlingStdMove(piece, from, destination);
    } else {
        static const int kPromotion[2][5] = {{0, kBlackKnight, kBlackBishop, kBlackRook, kBlackQueen},
                                             {0, kWhiteKnight, kWhiteBishop, kWhiteRook, kWhiteQueen}};
        int promotion = kPromotion[white ? 1 : 0][promotionKind];
        if (!IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, promotion, false))
            return 0;
        move = EncodeStdMove(p.squares[to], piece, promotion, from, to);
    }
    int code = EncodeBookMove(move);
    if (code == 0 || DecodeBookMove(p, code) != move)
        return 0;
    return move;
}

CompressedBook EmptyConvertedBook()
{
    CompressedBook book;
    book.author = kBookAuthor;
    book.name = kBookName;
    book.version = kBookVersion;
    book.type = "2";
    return book;
}

CompressedBook ConvertBook(const SourceBook& source) { return Converter(source).Run(); }

bool ValidateBook(const CompressedBook& book, BookFacts& facts, std::string& error)
{
    facts = BookFacts();
    facts.records = book.GetSize();
    if (book.GetSize() == 0)
        return true;
    std::int32_t at = 0;
    if (!WalkList(book, at, StandardStartPosition(), 0, facts, error))
        return false;
    if (at != book.GetSize()) {
        error = "the root list consumes " + std::to_string(at) + " of " + std::to_string(book.GetSize()) +
                " records";
        return false;
    }
    return true;
}

} // namespace tarno
