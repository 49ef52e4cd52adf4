#pragma once
// FEN reader and writers.

namespace posket {

extern const char* const START_FEN;

// Sets the position; a text it refuses is named in "info string fen error"
// lines and leaves the start position, with fen_refused set.
void fen(const char* text);
extern bool fen_refused;
void get_fen(char* buf);
void print_my_fen();
void print_fen(const char* file, const char* move_text);
void write_fen(const char* white_file, const char* black_file);

} // namespace posket
