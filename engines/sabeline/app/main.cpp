#include <csignal>

#include "uci/uci.h"

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    sabeline::print_banner();
    sabeline::init_engine();
    sabeline::uci_loop();
}
