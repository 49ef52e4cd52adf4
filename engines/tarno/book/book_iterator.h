#pragma once
// Walks a compressed book: navigation over the preorder records, the lookup
// of a position by replaying the tree, and the weighted draw of a move.

#include <cstdint>

#include "book/compressed_book.h"

namespace tarno {

class CompressedBookIterator {
public:
    explicit CompressedBookIterator(const CompressedBook& book) : book(&book) {}
    virtual ~CompressedBookIterator() = default;

    bool HasContinuation() const;
    bool HasSibling() const;
    void Seek(int record);
    void FirstContinuation() { Seek(position + 1); }
    // Records below the current one; throws InternalError when the subtree
    // runs past the last record.
    int SubtreeSize();
    void NextSibling() { Seek(position + SubtreeSize() + 1); }

    // Stands on the node of the target: the first node of the preorder walk
    // whose position matches and has continuations, else the first match;
    // atEnd when none matches. Throws InternalError on a malformed tree.
    void Locate(const GenPosition& target);
    // Locate, then the first move that follows the node (atEnd when none).
    void Find(const GenPosition& target);

    // Weighted draws over the list that starts at the current record: the
    // record index, or -1; the current record stays.
    int ChooseWeighted();
    // The same, with the draw of a move of the avoid list divided by 10.
    int ChooseWeightedAvoiding(const GenPosition& target, const MoveList& avoid);

    int position = -1; // -1 is the start position before record 0
    int subtreeSize = -1;
    bool atEnd = true;
    const CompressedBook* book;
    std::uint64_t visited = 0;

private:
    struct Walk;
    void SearchTree(Walk& walk, int depth);
    int Choose(const GenPosition* target, const MoveList* avoid);
};

// The standard start position of the game model.
const GenPosition& StandardStartPosition();

} // namespace tarno
