#include "book/book_learn.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "book/book_iterator.h"
#include "book/book_moves.h"
#include "platform/console.h"
#include "tarno_settings/file_replace.h"
#include "tarno_support/errors.h"

namespace tarno {

namespace {

using tarno_support::InternalError;
using tarno_support::String;

bool SameMove(StdMove a, StdMove b)
{
    return StdOrigin(a) == StdOrigin(b) && StdDestination(a) == StdDestination(b) &&
           StdPromotion(a) == StdPromotion(b);
}

CompressedMove WithWeight(CompressedMove record, int weight)
{
    return static_cast<CompressedMove>((record & ~(7 << 2)) | ((weight & 7) << 2));
}

} // namespace

void PrintToStandardOutput(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    platform::flushOutput();
}

int LearnedWeight(int weight, int kind, int ply, bool engineWhite)
{
    if (kind == kResultNone)
        return weight;
    if (kind == kResultDraw)
        return (ply > 10 && weight > 3) || weight > 5 ? weight - 1 : weight;
    bool won = (kind == kResultWhiteWins && engineWhite) || (kind == kResultBlackWins && !engineWhite);
    if (won)
        return 7;
    int lowered = weight - std::min(ply / 5, 2);
    if (lowered > 5)
        lowered -= 1;
    return std::max(lowered, 0);
}

int StepTowardFive(int weight) { return weight > 5 ? weight - 1 : weight < 5 ? weight + 1 : weight; }

bool StartsFromStandardPosition(const StdGame& game)
{
    // An empty start text is the standard start position too.
    return game.startInfo.text.IsEmpty() || game.startInfo.text == kStandardStartText;
}

void CompressedBookLearn::Load(const String& name)
{
    try {
        book.LoadFromFile(name);
    } catch (const String& text) {
        output(text.Text());
    }
}

void CompressedBookLearn::Save(const String& name)
{
    book.type = "2";
    std::vector<unsigned char> bytes = book.ToBytes();
    String error;
    if (!tarno_settings::ReplaceFileContent(name, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &error))
        throw error;
}

void CompressedBookLearn::GetLearnedMoves(const GenPosition& position, MoveList& preferred, MoveList& avoided)
{
    preferred.count = 0;
    avoided.count = 0;
    try {
        CompressedBookIterator it(book);
        it.Find(position);
        while (!it.atEnd) {
            CompressedMove record = book.records[it.position];
            StdMove move = DecodeBookMove(position, RecordCode(record));
            if (move != 0 && RecordWeight(record) > 5)
                preferred.Add(move);
            else if (move != 0 && RecordWeight(record) < 5)
                avoided.Add(move);
            if (!it.HasSibling())
                break;
            it.NextSibling();
        }
    } catch (const InternalError& e) {
        output(e.GetText().Text());
        preferred.count = 0;
        avoided.count = 0;
    }
}

void CompressedBookLearn::LearnFromGame(const StdGame& game, bool engineWhite)
{
    if (!StartsFromStandardPosition(game) || game.result.kind == kResultNone)
        return;
    GenPosition scratch = StandardStartPosition();
    int plies = std::min(game.currentIndex, kLearnedPlies);
    try {
        for (int i = 0; i < plies; ++i) {
            StdMove move = game.moveRecords[i].move;
            // A move the book cannot hold ends the line: what follows it has no node.
            if (!LearnMove(scratch, move, game.result.kind, engineWhite, i))
                break;
            int from = StdOrigin(move), to = StdDestination(move);
            MakeGenMove(scratch, from % 8, from / 8, to % 8, to / 8, StdPromotion(move), StdIsCastling(move));
        }
    } catch (const InternalError& e) {
        output(e.GetText().Text());
    }
}

bool CompressedBookLearn::LearnMove(const GenPosition& position, StdMove move, int kind, bool engineWhite, int ply)
{
    CompressedBookIterator it(book);
    it.Locate(position);
    if (it.atEnd)
        return false;
    const int node = it.position;
    bool engineMove = (position.whiteToMove != 0) == engineWhite;
    bool found = false;
    if (it.HasContinuation()) {
        it.FirstContinuation();
        for (;;) {
            CompressedMove record = book.records[it.position];
            int weight = RecordWeight(record);
            if (!found && SameMove(DecodeBookMove(position, RecordCode(record)), move)) {
                found = true;
                if (engineMove)
                    weight = LearnedWeight(weight, kind, ply, engineWhite);
            } else if (engineMove) {
                weight = StepTowardFive(weight);
            }
            book.records[it.position] = WithWeight(record, weight);
            if (!it.HasSibling())
                break;
            it.NextSibling();
            if (it.position >= book.GetSize())
                throw InternalError("CompressedBook", "mPos > GetSize()");
        }
    }
    if (found)
        return true;
    int code = EncodeBookMove(move);
    if (code == 0)
        return false;
    int weight = engineMove ? LearnedWeight(5, kind, ply, engineWhite) : 5;
    Insert(node, MakeRecord(code, weight));
    return true;
}

void CompressedBookLearn::Insert(int node, CompressedMove record)
{
    record = static_cast<CompressedMove>(record & ~(kHasContinuation | kHasSibling));
    CompressedBookIterator it(book);
    it.Seek(node);
    int at;
    if (it.HasContinuation()) {
        it.FirstContinuation();
        while (it.HasSibling())
            it.NextSibling();
        if (it.position >= book.GetSize())
            throw InternalError("CompressedBook", "mPos > GetSize()");
        book.records[it.position] |= kHasSibling;
        at = it.position + it.SubtreeSize() + 1;
    } else {
        if (node >= 0)
            book.records[node] |= kHasContinuation;
        at = node + 1;
    }
    auto& records = book.records;
    records.SetAt(records.count, 0);
    for (int i = records.count - 1; i > at; --i)
        records[i] = records[i - 1];
    records[at] = record;
}

} // namespace tarno
