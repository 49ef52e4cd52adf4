#include "eval/drawish.h"

#include <algorithm>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"

namespace brint {

namespace {

const std::int32_t OCB_SPAN_BASE[8] = {10, 10, 10, 4, 0, 0, 0, 0};
const std::int32_t OCB_FIXED_PAWNS[6] = {0, -1, -3, -5, -5, -5};
const std::int32_t OCB_ADJACENT_CAP[3][8] = {
    {255, 255, 255, 255, 255, 255, 255, 255}, {3, 3, 3, 3, 1, 1, 1, 1}, {3, 3, 3, 1, 1, 1, 1, 1}};
const std::int32_t PAWN_SPAN_DRAW[8][7] = {
    {0, 5, 5, 4, 4, 3, 3}, {0, 4, 4, 3, 3, 2, 2}, {0, 2, 2, 2, 2, 1, 1}, {0, 1, 1, 1, 1, 0, 0},
    {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
};

Bitboard bit(int s) { return Bitboard{1} << s; }

// The strong side s with at most a bishop cannot drive the king out of the
// corner its rook pawns run to when the bishop does not cover it.
bool wrong_corner(const Board& b, int s)
{
    const int w = s ^ 1;
    if (b.rq_pieces[s] || b.minor_count[s] > 1 || b.pieces[make_piece(KNIGHT, s)])
        return false;
    const Bitboard pawns = b.pieces[make_piece(PAWN, s)];
    const Bitboard bishops = b.pieces[make_piece(BISHOP, s)];
    const Bitboard king = bit(b.king_square[w]);
    auto corner = [&](Bitboard corner_squares, Bitboard file, Bitboard bishop_colour) {
        return (king & corner_squares) && !(pawns & ~file) && (b.piece_count[s] == 0 || (bishops & bishop_colour));
    };
    if (s == BLACK)
        return corner(corner_a1, file_mask[0], light_squares) || corner(corner_h1, file_mask[7], dark_squares);
    return corner(corner_h8, file_mask[7], light_squares) || corner(corner_a8, file_mask[0], dark_squares);
}

bool opposite_bishops(const Board& b)
{
    const Bitboard wb = b.pieces[WBISHOP], bb = b.pieces[BBISHOP];
    if (!wb || !bb || b.pieces[WQUEEN] || b.pieces[BQUEEN])
        return false;
    if (b.minor_count[WHITE] != b.minor_count[BLACK] || b.major_count[WHITE] != b.major_count[BLACK])
        return false;
    const bool w_light = !(wb & dark_squares), w_dark = !(wb & light_squares);
    const bool b_light = !(bb & dark_squares), b_dark = !(bb & light_squares);
    return (w_light && b_dark) || (w_dark && b_light);
}

int opposite_bishop_ending(const Board& b, const SearchFrame& ply, int s)
{
    const int w = s ^ 1;
    const std::uint8_t passed = ply.pawn_record.passed_files[s];
    const Bitboard mask = (b.pieces[make_piece(BISHOP, s)] & light_squares) ? light_squares : dark_squares;
    int x = OCB_SPAN_BASE[file_span[passed]];
    int fixed = 0;
    for (Bitboard set = b.pieces[make_piece(PAWN, w)] & mask; set;) {
        const int p = pop_lowest(set);
        const int front = w == WHITE ? p + 8 : p - 8;
        if ((b.all_pawns | ply.pawn_attacks[s]) & bit(front))
            ++fixed;
    }
    x += OCB_FIXED_PAWNS[std::min(fixed, 5)];
    int low = 8, offs = 0;
    const Bitboard own = b.pieces[make_piece(PAWN, s)];
    for (int f = 0; f < 8; ++f) {
        if (!(passed & (1 << f)))
            continue;
        const Bitboard on_file = own & file_mask[f];
        const int p = s == WHITE ? highest_bit(on_file) : lowest_bit(on_file);
        const int adv = s == WHITE ? p >> 3 : 7 - (p >> 3);
        const int off = (mask & bit(p)) ? 0 : 1;
        low = std::min(low, adv);
        offs += off;
        if (off + low == 6)
            x -= 2;
    }
    if (byte_bit_count[passed] == 2 && file_span[passed] == 1)
        x = std::min(x, OCB_ADJACENT_CAP[offs][low]);
    return std::max(x, 0);
}

} // namespace

int draw_scale_index(const Board& b, const SearchFrame& ply, std::int32_t S)
{
    const int pieces = b.piece_count[WHITE] + b.piece_count[BLACK];
    if (pieces > 6)
        return 0;
    const PawnRecord& r = ply.pawn_record;
    const int s = S >= 0 ? WHITE : BLACK, w = s ^ 1;
    int k = wrong_corner(b, s) ? 255 : 0;
    if (k == 0 && std::abs(b.mat_balance) >= 590)
        return 0;
    const int passers = byte_bit_count[r.passed_files[s]];
    if (opposite_bishops(b)) {
        k += 1;
        if (b.piece_count[s] == 1 && passers <= 2)
            k += opposite_bishop_ending(b, ply, s);
    }
    if (b.pieces[make_piece(QUEEN, w)] && ply.static_danger[s] >= 30 && population_count(b.all_pawns & centre16) <= 3 &&
        passers < 2)
        k += 3;

    int y = k;
    const std::uint8_t files = r.pawn_files[s];
    const int king_file = b.king_square[w] & 7;
    const bool king_near = files == 0 ||
                           (king_file >= byte_lowest_bit[files] - 1 && king_file <= byte_highest_bit[files] + 1);
    if (std::abs(S) < 250 && passers < 2 && b.piece_count[w] >= 1 && king_near) {
        const int span = file_span[files];
        y = k + PAWN_SPAN_DRAW[span][pieces];
        if (span <= 2 && r.passed_files[s] == 0 && b.major_count[WHITE] == b.major_count[BLACK] &&
            b.minor_count[WHITE] == b.minor_count[BLACK]) {
            y += 2;
            if (b.piece_count[s] <= 1)
                y += 2;
        }
    }
    const bool minor_up = b.piece_count[s] == b.piece_count[w] + 1 && b.minor_count[s] == b.minor_count[w] + 1;
    const bool exchange_up = b.major_count[s] == b.major_count[w] + 1 && b.minor_count[s] == b.minor_count[w] - 1;
    if (b.pawn_count[s] <= 1 && r.passed_files[s] == 0 && (minor_up || exchange_up)) {
        const Bitboard own = b.pieces[make_piece(PAWN, s)];
        if (!own) {
            y += 255;
        } else {
            const int p = lowest_bit(own);
            const Bitboard ahead = s == WHITE ? square_masks[p].white_adjacent_ahead : square_masks[p].black_adjacent_behind;
            y += (ahead & b.pieces[make_piece(PAWN, w)]) ? 3 : 1;
        }
    }
    return std::clamp(y, 0, 18);
}

bool two_knights_against_bare_king(const Board& b)
{
    if (b.pawn_count[WHITE] + b.pawn_count[BLACK] != 0)
        return false;
    for (int s : {WHITE, BLACK}) {
        const int w = s ^ 1;
        if (b.piece_count[w] == 0 && b.piece_count[s] == 2 && population_count(b.pieces[make_piece(KNIGHT, s)]) == 2)
            return true;
    }
    return false;
}

} // namespace brint
