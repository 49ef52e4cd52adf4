#include "book/book_manage.h"

#include <ctime>

#include "book/book_moves.h"
#include "book/resource_table.h"
#include "search/search_settings.h"
#include "tarno_support/errors.h"

namespace tarno {

namespace {

using tarno_support::InternalError;
using tarno_support::String;

constexpr int kLearnedGameMinimum = 20;
constexpr int kAdjudicationScore = 1000;
constexpr int kAdjudicationReason = 10;

} // namespace

std::uint32_t CalendarSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

BookManage::BookManage(BookOutput out) : learn(out), output(std::move(out)) {}

BookManage& TheBookManage()
{
    static BookManage manager;
    return manager;
}

bool BookManage::LoadBookFile(const String& name)
{
    if (name.IsEmpty())
        return true;
    try {
        book.LoadFromFile(name);
    } catch (const String& text) {
        output(text.Text());
        return false;
    }
    return true;
}

void BookManage::LoadBuiltInBook()
{
    ResourceBytes bytes;
    int error = 0;
    if (!FindProgramResource("BINARY", "IDR_BIB", bytes, error) || bytes.data == nullptr) {
        output("Unable to find book resource, tarno exe program is corrupted");
        output((String("Errorcode: ") + String(static_cast<std::int32_t>(error))).Text());
        return;
    }
    book.LoadFromImage(bytes.data, bytes.size);
}

void BookManage::OpenBook(const String& name)
{
    if (name.IsEmpty())
        LoadBuiltInBook();
    else
        LoadBookFile(name);
    output((String("Book author    : ") + book.author).Text());
    output((String("Book name      : ") + book.name).Text());
    output((String("Book version   : ") + book.version).Text());
    output((String("Book type (no.): ") + book.type).Text());
    output((String("Book moves     : ") + String(book.GetSize())).Text());
    learn.Load(learnFileName);
}

void BookManage::SetLearnFileName(const String& name)
{
    learnFileName = name;
    learn.Load(learnFileName);
}

BoardMove BookManage::GetBookMove(const GenPosition& position, int)
{
    SeedRandom(seedSource());
    Random().next();
    StdMove move = 0;
    try {
        if (learningEnabled) {
            MoveList preferred, avoided;
            learn.GetLearnedMoves(position, preferred, avoided);
            if (preferred.count > 0)
                move = preferred[Random().next() % preferred.count];
            else
                move = book.GetBookMoveAvoiding(position, avoided);
        } else {
            move = book.GetBookMove(position);
        }
    } catch (const InternalError& e) {
        // A malformed book: the position counts as out of book.
        output(e.GetText().Text());
        return 0;
    }
    return move == 0 ? 0 : BookMoveToSearchMove(move, position);
}

void BookManage::LearnFromGame(StdGame game)
{
    if (!learningEnabled)
        return;
    if (!StartsFromStandardPosition(game) || game.currentIndex < kLearnedGameMinimum)
        return;
    bool engineWhite = game.moveRecords[0].score != kNoMoveScore;
    int lastScore = 0;
    for (int i = engineWhite ? 0 : 1; i < game.currentIndex; i += 2) {
        if (game.moveRecords[i].score == kNoMoveScore)
            return;
        lastScore = game.moveRecords[i].AdjudicationScore();
    }
    if (game.result.kind == kResultNone) {
        if (lastScore > kAdjudicationScore) {
            game.result.kind = engineWhite ? kResultWhiteWins : kResultBlackWins;
            game.result.reason = kAdjudicationReason;
        } else if (lastScore < -kAdjudicationScore) {
            game.result.kind = engineWhite ? kResultBlackWins : kResultWhiteWins;
            game.result.reason = kAdjudicationReason;
        }
    }
    learn.LearnFromGame(game, engineWhite);
    try {
        learn.Save(learnFileName);
    } catch (const String& text) {
        output(text.Text());
    }
}

} // namespace tarno
