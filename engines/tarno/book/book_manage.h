#pragma once
// The engine's opening books: the main book (built in or a ".tcb" file) and
// the learn book, and the book move of a position.

#include <cstdint>
#include <functional>

#include "board/board.h"
#include "board/game_record.h"
#include "book/book_learn.h"
#include "book/compressed_book.h"
#include "tarno_support/string.h"

namespace tarno {

inline constexpr const char* kDefaultLearnFile = "TarnoBookLearn.tcbl";

// Seconds of the calendar clock: the seed of each book query.
std::uint32_t CalendarSeed();

class BookManage {
public:
    explicit BookManage(BookOutput out = PrintToStandardOutput);
    virtual ~BookManage() = default;

    // An empty name does nothing; a read error prints its text and answers false.
    virtual bool LoadBookFile(const tarno_support::String& name);
    // The built-in book for an empty name, else the file; then the five
    // lines of what was loaded, then the learn book.
    virtual void OpenBook(const tarno_support::String& name);
    // The book move of the position as a search move, 0 when there is none.
    // Learned preferred moves come first; a malformed book prints its error
    // and answers 0.
    virtual BoardMove GetBookMove(const GenPosition& position, int unused = 0);
    // Learns a finished game of at least 20 half-moves from the start position.
    virtual void LearnFromGame(StdGame game);
    virtual void LoadBuiltInBook();

    // Settings that arrive through the search object.
    void SetLearnFileName(const tarno_support::String& name);
    void SetLearningEnabled(bool on) { learningEnabled = on; }

    CompressedBook book;
    CompressedBookLearn learn;
    bool learningEnabled = true;
    tarno_support::String learnFileName{kDefaultLearnFile};

    BookOutput output;
    std::function<std::uint32_t()> seedSource = CalendarSeed; // tests fix it
};

// The process's one book manager.
BookManage& TheBookManage();

} // namespace tarno
