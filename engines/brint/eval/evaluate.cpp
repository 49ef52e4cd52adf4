#include "eval/evaluate.h"

#include <cstring>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/drawish.h"
#include "eval/eval_sets.h"
#include "eval/king_safety.h"
#include "eval/king_shelter.h"
#include "eval/majors.h"
#include "eval/minors.h"
#include "eval/passers.h"
#include "eval/threats.h"
#include "hash/hash_tables.h"

namespace brint {

namespace {

const std::int32_t HEAVY_PIECES[8] = {64, 64, 108, 128, 128, 128, 128, 128};
const std::int32_t CENTRE_ADVANCE_FACTOR[16] = {0, 0, 0, 32, 64, 128, 128, 140, 140, 140, 140, 140, 64, 96, 104, 112};
const std::int32_t DRAW_SCALE[19] = {128, 116, 102, 90, 77, 64, 58, 52, 46, 41, 38, 36, 32, 32, 32, 32, 32, 32, 8};

// Rooks and queens of a side, plus 1 when it has a rook; capped at the table.
int heavy_index(const Board& b, int colour)
{
    const int index = b.major_count[colour] + (b.pieces[make_piece(ROOK, colour)] != 0 ? 1 : 0);
    return index > 7 ? 7 : index;
}

int centre_factor(int piece_count) { return CENTRE_ADVANCE_FACTOR[piece_count > 15 ? 15 : piece_count]; }

void record_to_words(const PawnRecord& record, std::uint32_t* words) { std::memcpy(words, &record, sizeof record); }
void words_to_record(const std::uint32_t* words, PawnRecord& record) { std::memcpy(&record, words, sizeof record); }

// Blocked centre pawns on d2/e2 (White) and d7/e7 (Black).
int blocked_centre(const Board& b)
{
    int P = 0;
    const Bitboard white_blockers = b.pieces[WKNIGHT] | b.pieces[WBISHOP];
    const Bitboard black_blockers = b.pieces[BKNIGHT] | b.pieces[BBISHOP];
    const Bitboard white_fronts = ((b.pieces[WPAWN] & (Bitboard{1} << 11 | Bitboard{1} << 12)) << 8) & d3e3;
    if (white_fronts & b.all_pieces) {
        if (white_fronts & (black_blockers | b.pieces[BPAWN]))
            P -= 19;
        else if (white_fronts & white_blockers)
            P -= 18;
    }
    const Bitboard black_fronts = ((b.pieces[BPAWN] & (Bitboard{1} << 51 | Bitboard{1} << 52)) >> 8) & d6e6;
    if (black_fronts & b.all_pieces) {
        if (black_fronts & (white_blockers | b.pieces[WPAWN]))
            P += 19;
        else if (black_fronts & black_blockers)
            P += 18;
    }
    return P;
}

} // namespace

std::int32_t evaluate(CpuContext& cpu, SearchFrame& ply)
{
    const Board& b = cpu.board;
    const Options& options = g_state.options;
    std::int32_t S = b.mat_balance;
    PawnRecord& record = ply.pawn_record;
    std::uint32_t words[kEvalEntryWords];
    if (king_probe(cpu, words)) {
        words_to_record(words, record);
    } else {
        if (pawn_probe(cpu, words)) {
            words_to_record(words, record);
        } else {
            std::memset(&record, 0, sizeof record);
            evaluate_pawns(b, record);
            record_to_words(record, words);
            eval_table_store(cpu.pawn_table, b.pawn_key, words);
        }
        evaluate_king_shelter(b, record);
        record_to_words(record, words);
        eval_table_store(cpu.king_table, king_key(b), words);
        words_to_record(words, record);
    }

    std::int32_t P = record.pawn_score;
    ply.pawn_attacks[WHITE] = ((b.pieces[WPAWN] & not_file_h) << 9) | ((b.pieces[WPAWN] & not_file_a) << 7);
    ply.pawn_attacks[BLACK] = ((b.pieces[BPAWN] & not_file_a) >> 9) | ((b.pieces[BPAWN] & not_file_h) >> 7);
    for (int c : {BLACK, WHITE})
        ply.attacks_below_rook[c] = ply.pawn_attacks[c];
    P += record.open_weakness[BLACK] * HEAVY_PIECES[heavy_index(b, WHITE)] / 128;
    P -= record.open_weakness[WHITE] * HEAVY_PIECES[heavy_index(b, BLACK)] / 128;
    P += record.centre_advance[WHITE] * centre_factor(b.piece_count[BLACK]) / 128;
    P -= record.centre_advance[BLACK] * centre_factor(b.piece_count[WHITE]) / 128;
    P += blocked_centre(b);
    evaluate_passers(b, record, ply, P);
    S += P * options.eval_pawn_scoring / 128;
    evaluate_minors(b, ply, S);
    evaluate_majors(b, ply, S);
    evaluate_threats(b, ply, S);
    evaluate_king_safety(b, ply, S);
    const int k = draw_scale_index(b, ply, S);
    S = S * DRAW_SCALE[k] / 128;
    if (two_knights_against_bare_king(b))
        S = 0;
    if (S > kEvalLimit)
        S = kEvalLimit;
    else if (S < -kEvalLimit)
        S = -kEvalLimit;
    ply.eval_score = S;
    return b.turn == WHITE ? S : -S;
}

} // namespace brint
