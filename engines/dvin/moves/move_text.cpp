#include "moves/move_text.h"

#include <cstdio>
#include <cstring>

#include "board/tables.h"

namespace dvin {

namespace {

int square_of(const char* two)
{
    for (int s = 0; s < 64; ++s)
        if (two[0] == char('a' + (s & 7)) && two[1] == char('8' - (s >> 3)))
            return s;
    return 0;
}

} // namespace

Move move_fromText(const char* text, const Position& p)
{
    std::size_t len = std::strlen(text);
    int from = len >= 2 ? square_of(text) : 0;
    int to = len >= 4 ? square_of(text + 2) : 0;
    int piece = p.board[from];
    Move m = make_move_word(from, to, piece);
    if (len > 4 && (piece == WP || piece == BP)) {
        int promo = 0;
        switch (text[4]) {
        case 'q': promo = 5; break;
        case 'r': promo = 4; break;
        case 'b': promo = 3; break;
        case 'n': promo = 2; break;
        default: break;
        }
        if (promo && piece == BP)
            promo += 6;
        m |= Move(promo) << 24;
    }
    m |= Move(p.board[to]) << 20;
    const PositionState& r = p.state[p.ply];
    if (r.flags & 0x08) {
        if (piece == WP && (ep_target_mask[1][r.flags & 7] & set_mask[to]))
            m = (m & ~(Move(15) << 20)) | Move(BP) << 20;
        else if (piece == BP && (ep_target_mask[0][r.flags & 7] & set_mask[to]))
            m = (m & ~(Move(15) << 20)) | Move(WP) << 20;
    }
    return m;
}

std::string move_toText(Move m)
{
    std::string s;
    s += char('a' + (move_from(m) & 7));
    s += char('8' - (move_from(m) >> 3));
    s += char('a' + (move_to(m) & 7));
    s += char('8' - (move_to(m) >> 3));
    static const char letters[] = " pnbrqk";
    int promo = move_promotion(m);
    if (promo)
        s += letters[promo > 6 ? promo - 6 : promo];
    return s;
}

void move_print(Move m) { std::fputs(move_toText(m).c_str(), stdout); }

} // namespace dvin
