#include "moves/move_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "io/io.h"

namespace sabeline {

void move_to_text(Move move, char* buffer)
{
    if (move == 0) {
        std::strcpy(buffer, "0000");
        return;
    }
    int from = move_from(move), to = move_to(move);
    buffer[0] = static_cast<char>('a' + file_of(from));
    buffer[1] = static_cast<char>('1' + rank_of(from));
    buffer[2] = static_cast<char>('a' + file_of(to));
    buffer[3] = static_cast<char>('1' + rank_of(to));
    buffer[4] = '\0';
    if (move_is_promotion(move)) {
        constexpr char letters[4] = {'n', 'b', 'r', 'q'};
        buffer[4] = letters[move_promo_index(move)];
        buffer[5] = '\0';
    }
}

std::string move_text(Move move)
{
    char buffer[8];
    move_to_text(move, buffer);
    return buffer;
}

Move text_to_move(const char* text)
{
    if (std::strncmp(text, "0000", 4) == 0)
        return 0;
    for (int i = 0; i < 4; ++i) {
        char c = text[i];
        bool ok = i % 2 == 0 ? c >= 'a' && c <= 'h' : c >= '1' && c <= '8';
        if (!ok)
            return NOT_A_MOVE;
    }
    int from = (text[0] - 'a') + 8 * (text[1] - '1');
    int to = (text[2] - 'a') + 8 * (text[3] - '1');
    char p = text[4];
    if (p == '\0')
        return make_move_word(from, to);
    int index = PROMO_KNIGHT;
    if (p == 'b' || p == 'B' || p == 'A')
        index = PROMO_BISHOP;
    else if (p == 'q' || p == 'Q' || p == 'D')
        index = PROMO_QUEEN;
    else if (p == 'r' || p == 'R' || p == 'T')
        index = PROMO_ROOK;
    return make_promotion(from, to, index);
}

void move_to_san(const char* text, char* buffer)
{
    buffer[0] = '\0';
    Move move = text_to_move(text);
    if (move == NOT_A_MOVE || move == 0)
        return;
    int from = move_from(move), to = move_to(move);
    int piece = board.mailbox[from];
    char to_file = static_cast<char>('a' + file_of(to));
    char to_rank = static_cast<char>('1' + rank_of(to));
    char from_file = static_cast<char>('a' + file_of(from));
    bool occupied = board.mailbox[to] != NO_PIECE;

    if ((piece == WK && from == 4 && (to == 6 || to == 2)) || (piece == BK && from == 60 && (to == 62 || to == 58))) {
        std::strcpy(buffer, to > from ? "0-0" : "0-0-0");
        return;
    }
    if (piece != NO_PIECE && type_of(piece) == PAWN) {
        bool capture = occupied || file_of(from) != file_of(to);
        int n = capture ? std::snprintf(buffer, 16, "%cx%c%c", from_file, to_file, to_rank)
                        : std::snprintf(buffer, 16, "%c%c", to_file, to_rank);
        if (move_is_promotion(move)) {
            constexpr char letters[4] = {'N', 'B', 'R', 'Q'};
            std::snprintf(buffer + n, 16 - n, "=%c", letters[move_promo_index(move)]);
        }
        return;
    }
    constexpr const char* LETTERS = "PPNNBBRRQQKK   .";
    char letter = LETTERS[piece];
    // Another knight, rook or queen of the same colour that reaches the square.
    Bitboard others = 0;
    if (piece != NO_PIECE) {
        Bitboard same = board.pieces[piece] & ~bit(from);
        switch (type_of(piece)) {
        case KNIGHT: others = KNIGHT_ATTACKS[to] & same; break;
        case ROOK: others = rook_attacks(to, board.occupied) & same; break;
        case QUEEN: others = queen_attacks(to, board.occupied) & same; break;
        default: break;
        }
    }
    const char* x = occupied ? "x" : "";
    if (others) {
        bool same_file = false;
        for (Bitboard b = others; b;)
            if (file_of(pop_lsb(b)) == file_of(from))
                same_file = true;
        char which = same_file ? static_cast<char>('1' + rank_of(from)) : from_file;
        std::snprintf(buffer, 16, "%c%c%s%c%c", letter, which, x, to_file, to_rank);
    } else {
        std::snprintf(buffer, 16, "%c%s%c%c", letter, x, to_file, to_rank);
    }
}

namespace {

// " score mate N" or " score cp N" without the leading blank.
void append_score(std::string& line, int score)
{
    char part[40];
    if (is_winning_mate(score))
        std::snprintf(part, sizeof part, "score mate %d", (MATE_SCORE - score + 1) / 2);
    else if (is_losing_mate(score))
        std::snprintf(part, sizeof part, "score mate %d", -((MATE_SCORE + score + 1) / 2));
    else
        std::snprintf(part, sizeof part, "score cp %d", score);
    line += part;
}

// Milliseconds since the search started (none before it starts).
int search_elapsed()
{
    int elapsed = now() - search_control.start_time;
    return elapsed < 0 ? 0 : elapsed;
}

void append_moves(std::string& line, const Move* moves, int count)
{
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += move_text(moves[i]);
    }
}

} // namespace

void print_info_score(const PvRow& pv, int depth, int score, Bound bound)
{
    const SearchControl& sc = search_control;
    int elapsed = search_elapsed();
    // Nothing beats a mate in one, nor is worse than being mated in one: such a bound is exact.
    if ((bound == BOUND_LOWER && score == MATE_SCORE - 1) || (bound == BOUND_UPPER && score == 2 - MATE_SCORE))
        bound = BOUND_EXACT;
    std::string line = "info ";
    append_score(line, score);
    if (bound == BOUND_LOWER)
        line += " lowerbound";
    else if (bound == BOUND_UPPER)
        line += " upperbound";
    char part[120];
    std::snprintf(part, sizeof part, " depth %d seldepth %d nodes %" PRIu64, depth, sc.seldepth, sc.nodes);
    line += part;
    // Time is always shown (interfaces drop lines without it); speed once it can be told.
    std::snprintf(part, sizeof part, " time %d", elapsed);
    line += part;
    if (elapsed > 0) {
        std::snprintf(part, sizeof part, " nps %d", static_cast<int>(sc.nodes * 1000 / static_cast<std::uint64_t>(elapsed)));
        line += part;
    }
    line += " pv";
    int count = pv.count < 0 ? 0 : pv.count > PV_MOVES ? PV_MOVES : pv.count;
    append_moves(line, pv.moves, count);
    send("%s", line.c_str());
}

void print_multipv()
{
    // Only the slots filled in this root search with an exact result show a
    // score: an empty slot or a zero-window bound is no line. The lines end at
    // the first other slot, so each keeps its rank.
    for (int k = 1; k <= multipv && k <= MULTIPV_SLOTS; ++k) {
        const MultiPvSlot& slot = multipv_slots[k - 1];
        char part[80];
        if (k > multipv_count || slot.length <= 0 || !slot.exact)
            break;
        std::snprintf(part, sizeof part, "info multipv %d ", k);
        std::string line = part;
        append_score(line, slot.score);
        std::snprintf(part, sizeof part, " depth %d nodes %" PRIu64 " time %d pv", slot.depth, search_control.nodes,
                      search_elapsed());
        line += part;
        append_moves(line, slot.moves, slot.length > PV_MOVES ? PV_MOVES : slot.length);
        send("%s", line.c_str());
    }
}

void print_bestmove()
{
    const SearchControl& sc = search_control;
    Move best = sc.best_move;
    if (best != 0) {
        bool legal = move_is_pseudo_legal(best);
        if (legal) {
            make_move(best);
            legal = !left_in_check();
            unmake_move();
        }
        if (!legal)
            log_line("Error: ILLEGAL MOVE");
    }
    if (sc.ponder_move != 0)
        send("bestmove %s ponder %s", move_text(best).c_str(), move_text(sc.ponder_move).c_str());
    else
        send("bestmove %s", move_text(best).c_str());
}

} // namespace sabeline
