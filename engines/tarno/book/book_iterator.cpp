#include "book/book_iterator.h"

#include "board/position_text.h"
#include "book/book_moves.h"
#include "search/search_settings.h"
#include "tarno_support/errors.h"

namespace tarno {

namespace {

using tarno_support::InternalError;

constexpr int kDepthLimit = 1024;
constexpr int kListLimit = 100;

[[noreturn]] void Malformed(const char* what) { throw InternalError("CompressedBook", what); }

int SubtreeSizeAt(const CompressedBook& book, int record)
{
    const int n = book.GetSize();
    if (record < 0 || record >= n || (book.records[record] & kHasContinuation) == 0)
        return 0;
    int open = 1, walked = 0;
    for (int i = record + 1; open > 0; ++i) {
        if (i >= n)
            Malformed("mPos > GetSize()");
        CompressedMove r = book.records[i];
        if (r & kHasContinuation)
            ++open;
        if ((r & kHasSibling) == 0)
            --open;
        ++walked;
    }
    return walked;
}

int DifferingSquares(const GenPosition& a, const GenPosition& b)
{
    int count = 0;
    for (int s = 0; s < 64; ++s)
        count += a.squares[s] != b.squares[s];
    return count;
}

bool Contains(const MoveList& list, StdMove move)
{
    for (std::int32_t i = 0; i < list.count; ++i)
        if (list[i] == move)
            return true;
    return false;
}

} // namespace

const GenPosition& StandardStartPosition()
{
    static const GenPosition start = [] {
        GenPosition p;
        ParseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", p);
        return p;
    }();
    return start;
}

struct CompressedBookIterator::Walk {
    GenPosition scratch;
    const GenPosition& target;
    int difference;
    int firstMatch = -1;
    int matchWithContinuation = -1;
};

bool CompressedBookIterator::HasContinuation() const
{
    if (position == -1)
        return book->GetSize() >= 1;
    return position >= 0 && position < book->GetSize() && (book->records[position] & kHasContinuation) != 0;
}

bool CompressedBookIterator::HasSibling() const
{
    return position >= 0 && position < book->GetSize() && (book->records[position] & kHasSibling) != 0;
}

void CompressedBookIterator::Seek(int record)
{
    position = record;
    subtreeSize = -1;
    if (record >= book->GetSize())
        atEnd = true;
}

int CompressedBookIterator::SubtreeSize()
{
    if (position < 0 || position >= book->GetSize() || (book->records[position] & kHasContinuation) == 0)
        return 0;
    if (subtreeSize < 0)
        subtreeSize = SubtreeSizeAt(*book, position);
    return subtreeSize;
}

void CompressedBookIterator::Locate(const GenPosition& target)
{
    Walk walk{StandardStartPosition(), target, 0};
    visited = 0;
    position = -1;
    subtreeSize = -1;
    walk.difference = DifferingSquares(walk.scratch, target);
    if (walk.difference == 0) {
        atEnd = false;
        return;
    }
    SearchTree(walk, 0);
    position = walk.matchWithContinuation != -1 ? walk.matchWithContinuation : walk.firstMatch;
    subtreeSize = -1;
    atEnd = position == -1;
}

void CompressedBookIterator::Find(const GenPosition& target)
{
    Locate(target);
    if (!atEnd && HasContinuation())
        FirstContinuation();
    else
        atEnd = true;
}

void CompressedBookIterator::SearchTree(Walk& walk, int depth)
{
    const int n = book->GetSize();
    if (position >= n)
        Malformed("mPos > mpBook->GetSize()");
    if (depth > kDepthLimit)
        Malformed("aDepth > 1024");
    ++visited;

    GenPosition& scratch = walk.scratch;
    GenPosition saved;
    int savedDifference = walk.difference;
    bool made = false;
    if (position != -1) {
        CompressedMove record = book->records[position];
        StdMove move = DecodeBookMove(scratch, RecordCode(record));
        if (move == 0) {
            // Nothing to play: the line below it cannot be followed.
            position += SubtreeSizeAt(*book, position);
            return;
        }
        int origin = StdOrigin(move), destination = StdDestination(move), piece = StdPiece(move);
        bool white = IsWhiteCode(piece);
        // The squares the move can change.
        int touched[6] = {origin, destination, -1, -1, -1, -1};
        if ((piece == kWhitePawn || piece == kBlackPawn) && origin % 8 != destination % 8 &&
            scratch.squares[destination] == kEmpty)
            touched[2] = destination + (white ? -8 : 8);
        if (StdIsCastling(move)) {
            int homeRank = white ? 0 : 7;
            bool kingSide = destination % 8 == 6;
            int rookFile = white ? (kingSide ? scratch.whiteShortRookFile : scratch.whiteLongRookFile)
                                 : (kingSide ? scratch.blackShortRookFile : scratch.blackLongRookFile);
            if (rookFile >= 0)
                touched[3] = homeRank * 8 + rookFile;
            touched[4] = homeRank * 8 + (kingSide ? 5 : 3);
        }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < i; ++j)
                if (touched[i] == touched[j])
                    touched[i] = -1;
        int before = 0;
        for (int s : touched)
            if (s >= 0)
                before += scratch.squares[s] == walk.target.squares[s];
        saved = scratch;
        made = true;
        MakeGenMove(scratch, origin % 8, origin / 8, destination % 8, destination / 8, StdPromotion(move),
                    StdIsCastling(move));
        int after = 0;
        for (int s : touched)
            if (s >= 0)
                after += scratch.squares[s] == walk.target.squares[s];
        walk.difference += before - after;

        if (walk.difference == 0 && walk.target.whiteToMove == scratch.whiteToMove) {
            if (walk.firstMatch == -1)
                walk.firstMatch = position;
            if (record & kHasContinuation) {
                walk.matchWithContinuation = position;
                scratch = saved;
                walk.difference = savedDifference;
                return;
            }
        }
    }

    if ((position == -1 && n >= 1) || (position != -1 && (book->records[position] & kHasContinuation))) {
        int continuations = 0;
        for (;;) {
            position += 1;
            if (position >= n)
                Malformed("mPos > mpBook->GetSize()");
            bool sibling = (book->records[position] & kHasSibling) != 0;
            SearchTree(walk, depth + 1);
            if (++continuations > kListLimit)
                Malformed("aCeibling > 100");
            if (walk.matchWithContinuation != -1 || !sibling)
                break;
        }
    }
    if (made) {
        scratch = saved;
        walk.difference = savedDifference;
    }
}

int CompressedBookIterator::ChooseWeighted() { return Choose(nullptr, nullptr); }

int CompressedBookIterator::ChooseWeightedAvoiding(const GenPosition& target, const MoveList& avoid)
{
    return Choose(&target, &avoid);
}

int CompressedBookIterator::Choose(const GenPosition* target, const MoveList* avoid)
{
    const int n = book->GetSize();
    if (position < 0 || position >= n)
        return -1;
    // -1, not 0: a draw of 0 still takes the move when nothing better came.
    int best = -1, result = -1;
    for (int record = position;;) {
        CompressedMove r = book->records[record];
        int weight = RecordWeight(r);
        if (weight > 0) {
            int draw = Random().next() % (weight * 1024);
            if (avoid != nullptr && Contains(*avoid, DecodeBookMove(*target, RecordCode(r))))
                draw /= 10;
            if (draw > best) {
                best = draw;
                result = record;
            }
        }
        if ((r & kHasSibling) == 0)
            break;
        int next = record + SubtreeSizeAt(*book, record) + 1;
        if (next >= n)
            break;
        record = next;
    }
    return result;
}

} // namespace tarno
