#pragma once
// The opening book: 24-byte little-endian records sorted by position key.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "board/position.h"

namespace torvek {

struct BookRecord {
    std::uint64_t key;
    std::uint32_t whiteWins;
    std::uint32_t blackWins;
    std::uint32_t draws;
    std::uint32_t annotation;
};

inline constexpr int BookRecordBytes = 24;

// The seed of the book's random share: the time at each choice unless a test fixes it.
void SetBookRandomSeed(std::optional<std::uint32_t> seed);

class OpeningBook {
public:
    explicit OpeningBook(std::string fileName) : fileName_(std::move(fileName)) {}

    bool Open();
    bool Lookup(const Position& position, BookRecord& record);
    std::uint64_t CountBookMoves(Position& position, int& moveCount, std::uint64_t& whiteWins, std::uint64_t& draws,
                                 std::uint64_t& blackWins);
    // The chosen book move, or 0.
    Move ChooseMove(Position& position);
    static const char* AnnotationText(std::uint32_t code);

private:
    std::ifstream stream_;
    std::string fileName_;
};

} // namespace torvek
