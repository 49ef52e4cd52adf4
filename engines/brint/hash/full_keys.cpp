#include "hash/full_keys.h"

#include "board/keys.h"

namespace brint {

std::uint64_t full_hash_key(const Board& board)
{
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (board.square[sq] != EMPTY)
            key ^= PieceKey[sq][board.square[sq]];
    if (board.ep_square != 0)
        key ^= ep_key(board.ep_square);
    for (int flag = 0; flag < 4; ++flag)
        if (board.castle & (1u << flag))
            key ^= CastleKey[flag];
    return board.turn == BLACK ? ~key : key;
}

std::uint64_t full_pawn_key(const Board& board)
{
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (board.square[sq] == BPAWN || board.square[sq] == WPAWN)
            key ^= PieceKey[sq][board.square[sq]];
    return key;
}

} // namespace brint
