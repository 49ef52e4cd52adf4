#include "app/game.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/engine_state.h"
#include "app/search_control.h"
#include "app/thinking.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "eval/eval_sets.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/search.h"
#include "search/search_state.h"

namespace brint {

namespace {

const char* const result_texts[14] = {
    "1-0 {White wins}\n",
    "0-1 {Black wins}\n",
    "1/2-1/2 {Draw}\n",
    "",
    "1/2-1/2 {Draw by repetition}\n",
    "1/2-1/2 {Draw by 50 move rule}\n",
    "1/2-1/2 {Draw by lack of material}\n",
    "1/2-1/2 {Stalemate}\n",
    "1-0 {White mates}\n",
    "0-1 {Black mates}\n",
    "0-1 {White resigns}\n",
    "1-0 {Black resigns}\n",
    "1-0 {White wins on time}\n",
    "0-1 {Black wins on time}\n",
};

// Chess-server handles of computer programs (invented), ended by an empty text.
const char* const computer_handles[27] = {
    "Rookbot", "Pawnstorm", "Ironknight", "DeepFile", "Quietmove", "Zugzwanger", "Bitblitz", "Nullmover",
    "Forkmaster", "Castlebot", "Endgamer", "Tempoking", "Gambiteer", "Fianchettor", "Outposter", "Ranklord",
    "Skewerbot", "Doubler", "Pinmaker", "Promoter", "Hashhound", "Quiescent", "Horizonbot", "Centaurus",
    "Openfile", "Lasttempo", "",
};

// No mate can arise by any moves: no pawns, rooks or queens, and at most one minor piece, or
// only bishops, all on squares of one colour. In any other minor-piece ending a mate can still arise.
bool dead_material(const Board& b)
{
    if (b.pawn_count[WHITE] + b.pawn_count[BLACK] + b.major_count[WHITE] + b.major_count[BLACK] != 0)
        return false;
    if (b.minor_count[WHITE] + b.minor_count[BLACK] <= 1)
        return true;
    if (b.pieces[WKNIGHT] | b.pieces[BKNIGHT])
        return false;
    const Bitboard bishops = b.pieces[WBISHOP] | b.pieces[BBISHOP];
    return (bishops & light_squares) == 0 || (bishops & dark_squares) == 0;
}

} // namespace

std::int32_t game_result()
{
    Board& b = g_state.board;
    Move legal[kMaxMoves];
    if (legal_moves(b, legal) == 0) {
        if (in_check(b, b.turn))
            return b.turn == BLACK ? WHITE_MATES : BLACK_MATES;
        return STALEMATE;
    }
    static SearchFrame scratch;
    const int repetition = repetition_test(b, 0, scratch);
    if (repetition == 1)
        return DRAW_REPETITION;
    if (repetition == 2)
        return DRAW_FIFTY;
    return dead_material(b) ? DRAW_MATERIAL : IN_PROGRESS;
}

std::int32_t game_make_move(Move move)
{
    make_move(g_state.board, move);
    ++g_state.board.move_number;
    g_state.game_state = game_result();
    return g_state.game_state;
}

void game_undo_move()
{
    if (g_state.board.stack_pos <= 0)
        return;
    unmake_move(g_state.board);
    --g_state.board.move_number;
    g_state.game_state = IN_PROGRESS;
}

void game_new()
{
    set_start_position(g_state.board);
    g_state.position_refused = false;
    g_state.game_state = IN_PROGRESS;
    g_state.pondering = false;
    g_state.draw_offered = false;
    g_state.low_score_moves = 0;
    g_state.opponent_is_computer = false;
    g_state.engine_colour = 0;
    g_state.searches_since_book = 0;
}

bool refuse_full_record()
{
    if (g_state.board.stack_pos < kMaxGamePlies)
        return false;
    std::printf("Error (game record is full): go\n");
    platform::flushOutput();
    return true;
}

void print_result()
{
    const std::int32_t code = g_state.game_state;
    if (code >= 0 && code <= 13)
        std::fputs(result_texts[code], stdout);
    platform::flushOutput();
}

std::int32_t simplify_result(std::int32_t code)
{
    switch (code) {
    case 0: case 8: case 11: case 12: return 0;
    case 1: case 9: case 10: case 13: return 1;
    case 2: case 4: case 5: case 6: case 7: return 2;
    case 3: return 3;
    default:
        std::printf("Unknown result to simplify!!\n");
        return 3;
    }
}

void print_move(Move move)
{
    char text[16];
    m_sprint(MTT_COORDINATE, nullptr, text, move);
    std::printf("move %s\n", text);
    platform::flushOutput();
}

void print_bestmove(const IterationRecord& r)
{
    char first[16] = "0000", second[16];
    if (r.pv_length > 0 && r.pv[0] != 0)
        m_sprint(MTT_COORDINATE, nullptr, first, r.pv[0] & 0x3FFFFFFFu);
    std::string line = std::string("bestmove ") + first;
    if (r.pv_length > 1) {
        m_sprint(MTT_COORDINATE, nullptr, second, r.pv[1] & 0x3FFFFFFFu);
        line += std::string(" ponder ") + second;
    }
    line += "\n";
    std::fputs(line.c_str(), stdout);
    platform::flushOutput();
}

bool should_kibitz()
{
    switch (g_state.options.kibitz) {
    case 3:
        return true;
    case 2:
        if (g_state.opponent_is_computer)
            return true;
        [[fallthrough]];
    case 1:
        for (const char* const* h = computer_handles; **h != '\0'; ++h)
            if (std::strcmp(*h, g_state.opponent_name) == 0)
                return true;
        return false;
    default:
        return false;
    }
}

void end_of_search(const IterationRecord& r, std::int32_t stop_code)
{
    const Options& options = g_state.options;
    if (g_state.mode == XBOARD) {
        if (g_state.pondering) {
            g_state.pondering = false;
            game_undo_move();
            return;
        }
        ++g_state.searches_since_book;
        if (g_state.draw_offered) {
            if (g_state.low_score_moves >= options.drawmoves && g_state.board.stack_pos > 2 * options.drawminmoves) {
                std::printf("offer draw\n");
                g_state.game_state = DRAW;
            }
            g_state.draw_offered = false;
        } else if (r.score < options.resign_score) {
            std::printf("resign\n");
            g_state.game_state = g_state.board.turn == WHITE ? WHITE_RESIGNS : BLACK_RESIGNS;
        }
        if (g_state.game_state != IN_PROGRESS)
            return;
        g_state.low_score_moves = r.score < options.drawscore ? g_state.low_score_moves + 1 : 0;
        if (should_kibitz() && r.depth > 3) {
            const std::uint64_t now = platform::monotonicMs();
            std::fputs(kibitz_line(r, now - g_search.start_time).c_str(), stdout);
        }
        // No move is sent that the game record cannot hold.
        if (refuse_full_record())
            return;
        const Move move = r.pv[0] & 0x3FFFFFFFu;
        print_move(move);
        if (game_make_move(move) != IN_PROGRESS) {
            print_result();
            return;
        }
        // A "quit" during the search starts no ponder search after the move, nor does a record
        // without room for the reply and the answer to it.
        if (g_state.ponder && r.pv_length >= 2 && stop_code != STOP_QUIT &&
            g_state.board.stack_pos + 1 < kMaxGamePlies) {
            const Move reply = r.pv[1] & 0x3FFFFFFFu;
            if (!pseudo_legal(g_state.board, reply))
                return;
            if (game_make_move(reply) != IN_PROGRESS) {
                game_undo_move();
                return;
            }
            g_state.pondering = true;
            g_state.ponder_move = reply;
            g_limits.target = g_limits.hard = UINT64_MAX;
            game_start_search();
        }
        return;
    }
    if (g_state.mode == UCI) {
        // A ponder or infinite search that ends by itself holds its answer for "stop" or "ponderhit".
        if ((g_state.pondering || g_state.infinite) && stop_code != STOP_TIME && stop_code != STOP_QUIT) {
            g_state.held_result = r;
            g_state.bestmove_owed = true;
            return;
        }
        ++g_state.searches_since_book;
        print_bestmove(r);
        g_state.pondering = false;
        g_state.infinite = false;
    }
}

} // namespace brint
