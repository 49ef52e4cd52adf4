#pragma once
// UCI command actions used by the command dispatcher.

namespace brint {

void uci_identify();
void uci_setoption(const char* argument);
void uci_position(const char* argument);
// Reads the words of a "go" command into the time control, the depth and node limits and the ponder flag.
void uci_parse_go(const char* argument);
void uci_go(const char* argument);
void uci_ponderhit();
void uci_stop();

// Prints the result held back for "stop" or "ponderhit", if one is owed.
void uci_print_owed_bestmove();

} // namespace brint
