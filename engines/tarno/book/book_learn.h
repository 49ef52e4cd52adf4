#pragma once
// Book learning: a second book of the games played (60 plies each) whose
// weights say how the engine's moves fared: 5 neutral, above preferred,
// below avoided.

#include <cstdint>
#include <functional>

#include "board/game_model.h"
#include "board/game_record.h"
#include "book/compressed_book.h"

namespace tarno {

// Where the book prints its lines (each without its line feed).
using BookOutput = std::function<void(const char* line)>;
void PrintToStandardOutput(const char* line);

inline constexpr int kLearnedPlies = 60;
inline constexpr const char* kStandardStartText = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The weight after a game of result kind at ply (half-move index) ply.
int LearnedWeight(int weight, int kind, int ply, bool engineWhite);
// One step toward 5.
int StepTowardFive(int weight);
// The game began at the standard start position.
bool StartsFromStandardPosition(const StdGame& game);

class IBookLearn {
public:
    virtual ~IBookLearn() = default;
    virtual void LearnFromGame(const StdGame& game, bool engineWhite) = 0;
    virtual void GetLearnedMoves(const GenPosition& position, MoveList& preferred, MoveList& avoided) = 0;
    virtual void Load(const tarno_support::String& name) = 0;
    virtual void Save(const tarno_support::String& name) = 0;
};

class CompressedBookLearn : public IBookLearn {
public:
    explicit CompressedBookLearn(BookOutput out = PrintToStandardOutput) : output(std::move(out)) {}

    // Learns the first 60 half-moves of a game with a result from the start position.
    void LearnFromGame(const StdGame& game, bool engineWhite) override;
    // The moves of weight above 5 and below 5 that follow the position; a
    // malformed learn book prints its error and gives none.
    void GetLearnedMoves(const GenPosition& position, MoveList& preferred, MoveList& avoided) override;
    // A file that cannot be opened leaves the learn book as it was.
    void Load(const tarno_support::String& name) override;
    // Writes a new file that replaces the old one; throws the error text when
    // it cannot, leaving the old file whole.
    void Save(const tarno_support::String& name) override;

    CompressedBook book;
    BookOutput output;

private:
    // False when the position is not in the learn book or the move has no code.
    bool LearnMove(const GenPosition& position, StdMove move, int kind, bool engineWhite, int ply);
    void Insert(int node, CompressedMove record);
};

} // namespace tarno
