#pragma once
// Writes small book files for the tests (the engine itself writes none): the
// two index tables, then one bucket per used key bucket, little-endian.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/text.h"
#include "book/book.h"

namespace brint::test {

struct BookPosition {
    std::uint64_t key = 0;
    std::vector<BookMove> moves;
};

inline void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void set32(std::string& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The book file's bytes.
inline std::string book_bytes(const std::vector<BookPosition>& positions)
{
    std::map<unsigned, std::vector<const BookPosition*>> buckets;
    for (const BookPosition& p : positions)
        buckets[static_cast<unsigned>(p.key & 0xffff)].push_back(&p);
    std::string out(kBookIndexBytes, '\0');
    for (const auto& [bucket, members] : buckets) {
        const std::size_t start = out.size();
        put32(out, static_cast<std::uint32_t>(members.size()));
        for (const BookPosition* p : members) {
            put32(out, static_cast<std::uint32_t>(p->key));
            put32(out, static_cast<std::uint32_t>(p->key >> 32));
            put32(out, static_cast<std::uint32_t>(p->moves.size()));
            for (const BookMove& m : p->moves) {
                put32(out, m.flags);
                put32(out, static_cast<std::uint32_t>(m.wins));
                put32(out, static_cast<std::uint32_t>(m.draws));
                put32(out, static_cast<std::uint32_t>(m.losses));
                put32(out, m.move);
            }
        }
        set32(out, 4 * bucket, static_cast<std::uint32_t>(out.size() - start));
        set32(out, 4 * (kBookBuckets + bucket), static_cast<std::uint32_t>(start));
    }
    return out;
}

// The move word of a move text on the board (as a book stores it).
inline Move book_move(Board& board, const char* text)
{
    int used = 0;
    Move m = 0;
    return parse_move_text(board, text, &used, &m) == PARSE_OK ? m : 0;
}

} // namespace brint::test
