// Makes the evaluation-symmetry pairs: posket_mirror reads FEN lines and
// prints each followed by its colour mirror (board flipped top to bottom,
// colours and side to move exchanged, castling rights exchanged);
// posket_mirror games N prints N positions from short games of the engine.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "board.h"
#include "fen.h"
#include "hash.h"
#include "option.h"
#include "protocol.h"
#include "search.h"

using namespace posket;

namespace {

char swap_case(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                      : static_cast<char>(std::toupper(c));
}

std::string mirror(const std::string& text)
{
    std::istringstream in(text);
    std::string board, stm, castling = "-", ep = "-", rest;
    in >> board >> stm >> castling >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks(1);
    for (char c : board) {
        if (c == '/')
            ranks.emplace_back();
        else
            ranks.back() += swap_case(c);
    }
    std::string out;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!out.empty()) out += '/';
        out += *r;
    }
    std::string rights;
    for (const char c : std::string("KQkq"))
        if (castling.find(swap_case(c)) != std::string::npos) rights += c;
    if (rights.empty()) rights += '-';
    if (ep.size() == 2) ep[1] = static_cast<char>('1' + '8' - ep[1]);
    return out + (stm == "w" ? " b " : " w ") + rights + " " + ep + rest;
}

// Positions 3 to 10 plies into games of the engine at depth 2, each game
// opened by a different legal move from one of two starting positions.
void games(int wanted)
{
    const char* const starts[2] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                   "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"};
    std::set<std::string> seen;
    for (int game = 0; static_cast<int>(seen.size()) < wanted && game < 1000; ++game) {
        init_board(starts[game % 2]);
        ply = 0;
        gen();
        std::vector<move> legal;
        for (int i = first_move[0]; i < first_move[1]; ++i)
            if (makemove(gen_dat[i].m.b)) {
                takeback();
                legal.push_back(gen_dat[i].m);
            }
        if (!makemove(legal[static_cast<std::size_t>(game / 2) % legal.size()].b)) continue;
        const int plies = 3 + game % 8;
        for (int n = 1; n < plies; ++n) {
            think_to_depth(2);
            if (!pv[0][0].u || !makemove(pv[0][0].b)) break;
        }
        ply = 0;
        char buf[128];
        get_fen(buf);
        const std::string fen_text = std::string(buf) + " 0 1";
        if (seen.insert(fen_text).second) std::printf("%s\n", fen_text.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "games") == 0) {
        OptionStart();
        GenInit();
        init_ttable(2);
        games(std::atoi(argv[2]));
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: posket_mirror < fens | posket_mirror games <count>\n");
        return 2;
    }
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        std::printf("%s\n%s\n", line.c_str(), mirror(line).c_str());
    }
    return 0;
}
