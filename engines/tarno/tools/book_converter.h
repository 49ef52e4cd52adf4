#pragma once
// Turns a public opening book of 16-byte big-endian entries (key u64, move
// u16, weight u16, learn u32, sorted by key) into the engine's compressed
// book. A development tool's logic, not part of the engine.

#include <cstdint>
#include <string>
#include <vector>

#include "board/game_model.h"
#include "board/gen_position.h"
#include "book/compressed_book.h"

namespace tarno {

inline constexpr const char* kBookAuthor = "Tarno project team";
inline constexpr const char* kBookName = "Tarno Standard Book 2010";
inline constexpr const char* kBookVersion = "1.4";
inline constexpr int kConvertedLineLimit = 60; // the engine's book depth
inline constexpr int kConvertedListLimit = 100;

struct SourceEntry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
};

class SourceBook {
public:
    // The 781 key numbers, one hexadecimal number a line.
    bool LoadKeys(const std::string& path, std::string& error);
    // The entries, sorted by key as the file must be.
    bool LoadEntries(const std::string& path, std::string& error);

    // The position key: pieces, castling rights, the en-passant file when a
    // pawn of the side to move can take, and White to move.
    std::uint64_t Key(const GenPosition& position) const;
    // The entries of a key, in file order.
    std::vector<SourceEntry> EntriesOf(std::uint64_t key) const;
    // The game model's move of an entry's move field, 0 when it is illegal
    // in the position or has no book code that decodes back to it.
    static StdMove MoveOf(const GenPosition& position, std::uint16_t move);

    std::vector<std::uint64_t> keys;
    std::vector<SourceEntry> entries;
};

struct BookFacts {
    std::int32_t records = 0;
    int deepestLine = 0;
    int longestList = 0;
};

// The book header of the converter, without records.
CompressedBook EmptyConvertedBook();
// Walks from the start position depth first; a position (placement and side
// to move) is expanded only where it first appears.
CompressedBook ConvertBook(const SourceBook& source);
// Every record decodes to a legal move along its line and the root list
// consumes exactly the record count. Fills facts; error says what failed.
bool ValidateBook(const CompressedBook& book, BookFacts& facts, std::string& error);

} // namespace tarno
