#pragma once
// The compressed opening book: a preorder tree of 16-bit move records behind
// a header of tagged texts. The same layout serves the built-in book, book
// files and the book-learning file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/game_model.h"
#include "board/gen_position.h"
#include "tarno_support/growing_array.h"
#include "tarno_support/string.h"

namespace tarno {

// bit 0 has continuation, bit 1 has sibling, bits 2-4 weight, bits 5-15 move code.
using CompressedMove = std::uint16_t;

inline constexpr CompressedMove kHasContinuation = 1;
inline constexpr CompressedMove kHasSibling = 2;
constexpr int RecordWeight(CompressedMove r) { return (r >> 2) & 7; }
constexpr int RecordCode(CompressedMove r) { return r >> 5; }
constexpr CompressedMove MakeRecord(int code, int weight, bool continuation = false, bool sibling = false)
{
    return static_cast<CompressedMove>((code << 5) | ((weight & 7) << 2) | (sibling ? kHasSibling : 0) |
                                       (continuation ? kHasContinuation : 0));
}

class IBook {
public:
    virtual ~IBook() = default;
    virtual void LoadFromFile(const tarno_support::String& name) = 0;
    virtual void SaveToFile(const tarno_support::String& name) = 0;
    // The chosen book move of the position, 0 when there is none.
    virtual StdMove GetBookMove(const GenPosition& position) const = 0;
};

class CompressedBook : public IBook {
public:
    CompressedBook() = default;

    // Type becomes "1"; a file that cannot be opened changes nothing else.
    // Read errors throw the file's error text.
    void LoadFromFile(const tarno_support::String& name) override;
    // Type becomes "2". Open, write and close failures throw the file's error text.
    void SaveToFile(const tarno_support::String& name) override;
    StdMove GetBookMove(const GenPosition& position) const override;
    // Like GetBookMove, with the moves of the avoid list drawn ten times less often.
    virtual StdMove GetBookMoveAvoiding(const GenPosition& position, const MoveList& avoid) const;

    // The same parse over a block of memory; a null block is ignored.
    void LoadFromImage(const unsigned char* data, std::size_t size);
    // The file layout of the book as it stands (type as it is).
    std::vector<unsigned char> ToBytes() const;

    std::int32_t GetSize() const { return records.count; }

    tarno_support::GrowingArray<CompressedMove> records{0, 10000};
    tarno_support::String author;
    tarno_support::String name;
    tarno_support::String version;
    tarno_support::String type;
};

} // namespace tarno
