#pragma once
// Helpers of the pawn and piece stage tests: colour-flipped FEN texts and
// random playouts.

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "moves/generate.h"
#include "test_positions.h"

namespace velsun {

// The same position with the colours exchanged and the board mirrored
// top to bottom (side to move, castling rights and en passant follow).
inline std::string flipFen(const std::string& fen)
{
    std::istringstream in(fen);
    std::string placement, side, rights = "-", ep = "-";
    in >> placement >> side >> rights >> ep;
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : placement + "/") {
        if (c == '/') {
            ranks.insert(ranks.begin(), rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
        }
    }
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i)
        out += (i ? "/" : "") + ranks[i];
    std::string flippedRights;
    for (char c : rights)
        flippedRights += c == '-' ? c : std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
    std::string flippedRightsSorted;  // upper-case letters first
    for (char c : flippedRights)
        if (std::isupper(static_cast<unsigned char>(c)))
            flippedRightsSorted += c;
    for (char c : flippedRights)
        if (!std::isupper(static_cast<unsigned char>(c)))
            flippedRightsSorted += c;
    if (ep != "-")
        ep[1] = static_cast<char>('1' + ('8' - ep[1]));
    return out + (side == "w" ? " b " : " w ") + flippedRightsSorted + " " + ep;
}

// Positions along random legal games from `fen` (the start position when empty).
inline std::vector<Position> randomPlayouts(const std::string& fen, int games, int plies, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Position> out;
    for (int g = 0; g < games; ++g) {
        Position pos = fromFen(fen);
        for (int ply = 0; ply < plies; ++ply) {
            ScoredMove list[MaxMoves];
            const int n = generateAll(pos, list);
            std::vector<Position> children;
            Position child;
            for (int i = 0; i < n; ++i)
                if (makeMove(pos, child, static_cast<Move>(list[i] & 0xffff))) {
                    child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
                    children.push_back(child);
                }
            if (children.empty())
                break;
            pos = children[random() % children.size()];
            out.push_back(pos);
        }
    }
    return out;
}

} // namespace velsun
