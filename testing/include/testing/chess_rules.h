#pragma once
// The rules of chess for tests: reading a FEN, legal moves in coordinate
// notation, making moves, the in-check test; standard chess and Chess960.
// Small and plain, so that a test can judge an engine's moves without
// trusting any engine's code.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace enginetest::chess {

// Squares 0..63: a1 = 0, b1 = 1, ..., h8 = 63.
struct Position {
    std::array<char, 64> board{}; // FEN letters ("PNBRQK" White, "pnbrqk" Black), '.' empty
    bool whiteToMove = true;
    bool castle[4] = {}; // White king side, White queen side, Black king side, Black queen side
    int enPassant = -1;  // the square a pawn may take on, or -1
    int halfmoves = 0;
    int fullmoves = 1;
    // Chess960: a castling move is written as the king taking its own rook
    // (e1h1), and each right names its rook's square. Castling takes the king
    // to the g- or c-file and the rook to the f- or d-file, as in chess.
    bool chess960 = false;
    int castleRook[4] = {7, 0, 63, 56};
};

// Reads a FEN (the move counters may be left out). An en-passant square counts
// only with an enemy pawn in front of it that can have just made the double
// step and that square and the one behind it empty, a castling right only
// with its king and rook on their home squares; otherwise the field is
// dropped. A position an engine may refuse gives nullopt with `why` saying
// what is wrong: a malformed board, side or field, a side without exactly one
// king, a pawn on the first or last rank, the side not to move in check.
//
// Chess960 castling fields name rooks two ways: by file letter (White A-H,
// Black a-h: "HAha") or as K/Q/k/q for the outermost rook on that wing (the
// king's h-side and a-side); a right holds with its king on the back rank and
// its rook there on that wing. Two rights of one wing of one side are
// malformed. In standard chess only KQkq are read.
std::optional<Position> readFen(const std::string& fen, std::string* why = nullptr, bool chess960 = false);

// The start position.
Position startPosition();

// The position of a UCI "position" command ("position startpos|fen <FEN>
// [moves <move>...]"); nullopt, with `why`, for a command whose board is
// refused (readFen) or whose moves include one that is not legal where it is
// played. With `chess960`, castling moves are written king takes rook.
std::optional<Position> fromUciPosition(const std::string& command, std::string* why = nullptr,
                                        bool chess960 = false);

// True when the side `white` (or not) has its king attacked.
bool inCheck(const Position& position, bool white);

// The legal moves in coordinate notation (e2e4, e7e8q, e1g1 for castling;
// in Chess960 e1h1, the king taking its rook).
std::vector<std::string> legalMoves(const Position& position);

// The castling move of the side to move on the king's h-side (`kingSide`) or
// a-side as legalMoves writes it, or empty when it is not legal: what an
// XBoard "O-O" or "O-O-O" means.
std::string castlingMove(const Position& position, bool kingSide);

// Whether `move` (coordinate notation) is legal in `position`.
bool isLegal(const Position& position, const std::string& move);

// Plays `move` when it is legal; false (and `position` unchanged) when not.
bool makeMove(Position& position, const std::string& move);

// Whether no sequence of legal moves can end in a mate: no pawns, and king
// against king, king and one knight or bishop against king, or kings and
// bishops only with every bishop on squares of one colour.
bool deadPosition(const Position& position);

// The exact mate solver: proves or refutes a mate within a number of moves,
// every line searched, iterating on the distance with a table of what each
// position is known to hold (checks first; on the mating side's last move
// only checks). A budget of nodes bounds each question: one it cannot settle
// within it is answered nullopt. Repetitions and the fifty-move rule are not
// seen. One solver serves any number of positions; the table grows with what
// it proves.
class MateSolver {
public:
    explicit MateSolver(std::uint64_t budget = 0); // 0: no bound
    ~MateSolver();
    MateSolver(const MateSolver&) = delete;
    MateSolver& operator=(const MateSolver&) = delete;

    // Whether the side to move mates within `moves` of its moves whatever the
    // other side plays.
    std::optional<bool> mates(const Position& position, int moves);
    // Whether the side to move is mated now or within `moves` moves of the
    // other side whatever it plays.
    std::optional<bool> mated(const Position& position, int moves);
    // mateDistance and mateDistanceAfter below, nullopt where a question
    // ran out of budget.
    std::optional<int> distance(const Position& position, int maxMoves);
    std::optional<int> distanceAfter(const Position& position, const std::string& move, int maxMoves);

    // The nodes the last question searched.
    std::uint64_t nodes() const { return nodes_; }

    struct Entry {
        std::int8_t matesIn = 127, matesNot = -1, matedIn = 127, matedNot = -1;
        std::uint16_t matingMove = 0, escape = 0;
    };

private:
    // `answer` to `question` of `position` (mates within N: N; mated within N: -1 - N).
    std::optional<bool> ask(const Position& position, int question, const std::function<bool()>& answer);
    Entry& entry(const Position& position);
    bool matesIn(const Position& position, int moves);
    bool matedIn(const Position& position, int moves);

    std::uint64_t budget_;
    std::uint64_t nodes_ = 0;
    std::unordered_map<std::uint64_t, Entry> table_;
    std::set<std::pair<std::uint64_t, int>> unsettled_; // questions that ran out of budget
};

// The solver without a bound: whether the side to move mates within `moves`
// of its moves, and whether it is mated now or within `moves` moves of the
// other side.
bool matesWithin(const Position& position, int moves);
bool matedWithin(const Position& position, int moves);

// The distance to a forced mate as UCI's "score mate N" gives it, searched
// to `maxMoves` moves of each side: N > 0 when the side to move mates in N
// moves, -N when it is mated in N whatever it plays, 0 when neither holds
// within `maxMoves` (and on a board without legal moves).
int mateDistance(const Position& position, int maxMoves);

// The same for the line that starts with `move`, for the side that plays it:
// N > 0 when the move mates or leads to a forced mate in N moves in all (the
// move counted), -N when the side that plays it is then mated in N whatever
// it plays, 0 when neither holds within `maxMoves` (and for an illegal move).
int mateDistanceAfter(const Position& position, const std::string& move, int maxMoves);

// A text equal for two positions exactly when they repeat each other: the
// board, the side to move, the castling rights and the en-passant square.
std::string positionKey(const Position& position);

// The number of legal move sequences of `depth` moves.
std::uint64_t perft(const Position& position, int depth);

// The first move of `moves` that is not legal where it is played from
// `position` (each one played in turn), or -1 when all are.
int firstIllegalMove(Position position, const std::vector<std::string>& moves);

// The legal move `written` names in `position`, in coordinate notation, or empty:
// coordinate notation ("e2e4", "e7e8q", "e7e8=Q", upper case too) or
// algebraic ("Nf3", "exd5", "Rad1", "e8=Q+", "O-O", "0-0-0"; check and
// annotation marks after it are ignored). Standard chess only.
std::string readMove(const Position& position, const std::string& written);

// A legal game from the start position, up to `plies` moves long, in which no
// position occurs twice and fewer than 100 plies pass without a pawn move or
// a capture (no repetition or fifty-move draw to claim), no move gives check
// and the side to move always has a move. The same game for every call; it
// may end before `plies` where it runs out of pawn moves and captures (some
// 4,000 plies).
std::vector<std::string> longGame(int plies);

} // namespace enginetest::chess
