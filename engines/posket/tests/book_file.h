#pragma once
// Writes small books in the 16-byte big-endian entry layout for tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace posket::test {

struct book_entry {
    std::uint64_t key;
    std::string move; // coordinate text, "e7e8q" for a promotion
    std::uint16_t weight;
};

// The layout's move field of a coordinate text.
inline std::uint16_t book_move(const std::string& text)
{
    const int from_file = text[0] - 'a', from_row = text[1] - '1', to_file = text[2] - 'a', to_row = text[3] - '1';
    int promotion = 0;
    if (text.size() > 4) promotion = static_cast<int>(std::string(" nbrq").find(text[4]));
    return static_cast<std::uint16_t>(to_file | to_row << 3 | from_file << 6 | from_row << 9 | promotion << 12);
}

// The entries sorted by key (stable, so a key's moves keep their order), as bytes.
inline std::string book_bytes(std::vector<book_entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const book_entry& a, const book_entry& b) { return a.key < b.key; });
    std::string out;
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    for (const book_entry& e : entries) {
        put(e.key, 8);
        put(book_move(e.move), 2);
        put(e.weight, 2);
        put(0, 4);
    }
    return out;
}

} // namespace posket::test
