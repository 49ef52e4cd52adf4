#include "uci/debug.h"

#include <cinttypes>

#include "board/board.h"
#include "io/io.h"
#include "moves/move_text.h"

namespace sabeline {

void print_board()
{
    constexpr const char* LETTERS = "PpNnBbRrQqKk   .";
    write_out("\n");
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file)
            write_out("%c ", LETTERS[board.mailbox[8 * rank + file]]);
        write_out(" %d\n", rank + 1);
    }
    write_out("\na b c d e f g h\n");
    const PlyRecord& r = current_record();
    send("\nTurn: %s\nep.square: %d\nPlynum: %d", r.side == WHITE ? "White" : "Black", r.ep_square, board.ply_index);
    send("Key: %016" PRIX64, r.key);
    send("PawnKey: %016" PRIX64 "\n", r.pawn_key);
    send("Phase: %d", board.phase);
    send("OP: Material: %d\t PST: %d ", r.material_mg, r.pst_mg);
    send("EG: Material: %d\t PST: %d ", r.material_eg, r.pst_eg);
}

bool play_checked_move(Move move)
{
    if (move == NOT_A_MOVE || !move_is_pseudo_legal(move))
        return false;
    make_move(move);
    if (left_in_check()) {
        unmake_move();
        return false;
    }
    return true;
}

// Filled in with the debug commands.
void gen_command(char*) {}
void gencap_command(char*) {}
void genquiet_command(char*) {}
void eval_command(char*) {}
void play_move_command(char*) {}
void pretty_command(char*) {}
void set_weights_command(char*) {}
void alphabeta_command(char*) {}
void pvs_command(char*) {}
void forced_command(char*) {}
void perft_command(char*) {}
void error_command(char*) {}
void tune_command(char*) {}

} // namespace sabeline
