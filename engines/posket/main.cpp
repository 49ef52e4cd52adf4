#include <csignal>
#include <cstdio>

#include "board.h"
#include "fen.h"
#include "hash.h"
#include "option.h"
#include "protocol.h"

int main()
{
    using namespace posket;
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    program_header();
    OptionStart();
    GenInit();
    init_ttable(OptionUci.hash_mb);
    init_hash();
    init_board(START_FEN);
    ply = 0;
    gen();
    root_hply = hply;
    hash_gen = 0;
    Loop();
}
