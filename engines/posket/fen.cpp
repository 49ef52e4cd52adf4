#include "fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board.h"
#include "hash.h"
#include "search.h"

namespace posket {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool fen_refused = false;

namespace {

void reject(const char* what)
{
    std::printf("info string fen error %s\n", what);
    std::printf("info string reset to orig board position\n");
    std::fflush(stdout);
    init_board(START_FEN);
    fen_refused = true;
}

// The en-passant square stands only where a double step just passed it (the
// pawn in front, the square and the one behind it empty) and a pawn of the
// side to move can take.
bool ep_possible(int sq)
{
    const int behind = side == WHITE ? sq - 8 : sq + 8;
    if (piece[sq] != EMPTY || behind < 0 || behind > 63 || piece[behind] != EMPTY) return false;
    if (side == WHITE) {
        if ((sq >> 3) != 2) return false;
        const int pawn = sq + 8;
        if (piece[pawn] != PAWN || color[pawn] != BLACK) return false;
    } else {
        if ((sq >> 3) != 5) return false;
        const int pawn = sq - 8;
        if (piece[pawn] != PAWN || color[pawn] != WHITE) return false;
    }
    const int pawn = side == WHITE ? sq + 8 : sq - 8;
    const int mover = side;
    return ((pawn & 7) != 0 && piece[pawn - 1] == PAWN && color[pawn - 1] == mover) ||
           ((pawn & 7) != 7 && piece[pawn + 1] == PAWN && color[pawn + 1] == mover);
}

} // namespace

void fen(const char* text)
{
    fen_refused = false;
    SearchInput.count = 0;
    hash = 0;
    for (auto& c : myPiece)
        for (auto& b : c) b = 0;
    for (int i = 0; i < 64; ++i) piece[i] = color[i] = EMPTY;
    side = xside = -1;
    castle = 0;
    ep = -1;
    fifty = 0;

    static const char letters[] = "PNBRQKpnbrqk";
    int men[12] = {};
    int sq = 0, wk = 0, bk = 0;
    int file = 0, slashes = 0; // eight ranks of eight squares, seven "/" between them
    bool bad_board = false;
    const char* p = text;
    for (; *p; ++p) {
        const char c = *p;
        if (c >= '1' && c <= '8') {
            sq += c - '0';
            file += c - '0';
            if (file > 8) bad_board = true;
        } else if (c == '/') {
            if (file != 8 || slashes == 7) bad_board = true;
            ++slashes;
            file = 0;
        } else if (const char* l = std::strchr(letters, c); l && c) {
            const int idx = static_cast<int>(l - letters), pt = idx % 6, col = idx / 6;
            if (file >= 8 || ++men[idx] > 16 || (pt == PAWN && (sq < 8 || sq >= 56))) {
                bad_board = true;
                break;
            }
            piece[sq] = pt;
            color[sq] = col;
            myPiece[col][pt] |= 1ULL << flip[sq];
            hash ^= hash_piece[idx][sq];
            if (pt == KING) {
                (col ? bking_loc : wking_loc) = sq;
                (col ? bk : wk)++;
            } else {
                int* counts[2][5] = {{&wp, &wn, &wb, &wr, &wq}, {&bp, &bn, &bb, &br, &bq}};
                ++*counts[col][pt];
                if (pt == PAWN)
                    (col ? bpawn : wpawn) += 100;
                else {
                    (col ? bpc : wpc)++;
                    (col ? bpiece : wpiece) += piece_value[pt];
                }
            }
            ++sq;
            ++file;
        } else {
            break;
        }
        if (bad_board) break;
    }
    if (slashes != 7 || file != 8) bad_board = true;
    if (bad_board) {
        reject("bad board field");
        return;
    }
    if (*p) ++p;
    if (*p == 'w') {
        side = WHITE;
    } else if (*p == 'b') {
        side = BLACK;
        hash ^= hash_side;
    } else {
        reject("bad side field");
        return;
    }
    xside = side ^ 1;
    ++p;
    if (*p == ' ') ++p;
    for (; *p; ++p) {
        const char c = *p;
        if (c == 'K') {
            if (piece[60] == KING && color[60] == WHITE && piece[63] == ROOK && color[63] == WHITE) castle |= 1;
        } else if (c == 'Q') {
            if (piece[60] == KING && color[60] == WHITE && piece[56] == ROOK && color[56] == WHITE) castle |= 2;
        } else if (c == 'k') {
            if (piece[4] == KING && color[4] == BLACK && piece[7] == ROOK && color[7] == BLACK) castle |= 4;
        } else if (c == 'q') {
            if (piece[4] == KING && color[4] == BLACK && piece[0] == ROOK && color[0] == BLACK) castle |= 8;
        } else if (c != '-') {
            break;
        }
    }
    hash ^= hash_castle[castle];
    if (*p == ' ') ++p;
    int ep_sq = -1;
    for (; *p; ++p) {
        const char c = *p;
        if (c >= 'a' && c <= 'h')
            ep_sq = (ep_sq < 0 ? 0 : ep_sq) + (c - 'a');
        else if (c >= '1' && c <= '7')
            ep_sq = (ep_sq < 0 ? 0 : ep_sq) + (8 - (c - '0')) * 8;
        else if (c != '8' && c != '-')
            break;
    }
    if (*p == ' ') ++p;
    int clock = 0;
    for (int k = 0; k < 3 && std::isdigit(static_cast<unsigned char>(*p)); ++k, ++p) clock = clock * 10 + (*p - '0');
    fifty = clock;

    for (int l = 0; l < 12; ++l) plc[l] = 0;
    Pos[0] = Pos[1] = Pos[2] = 0;
    for (int s = 0; s < 64; ++s)
        if (piece[s] != EMPTY) {
            const int l = piece[s] + 6 * color[s];
            pl[l][plc[l]++] = s;
            const u64 b = 1ULL << flip[s];
            Pos[color[s]] |= b;
            Pos[2] |= b;
        }
    if (ep_sq >= 0 && ep_sq < 64 && ep_possible(ep_sq)) {
        ep = ep_sq;
        hash ^= hash_ep[ep];
    }

    if (wk > 1)
        reject("too many white king");
    else if (wk == 0)
        reject("there's no white king");
    else if (bk > 1)
        reject("too many dark king");
    else if (bk == 0)
        reject("there's no dark king");
    else if (in_check(xside))
        reject("the side not to move is in check");
}

void get_fen(char* buf)
{
    char* o = buf;
    for (int r = 0; r < 8; ++r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const int s = r * 8 + f;
            if (piece[s] == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) *o++ = static_cast<char>('0' + empty);
            empty = 0;
            const char c = piece_char[piece[s]];
            *o++ = color[s] == WHITE ? c : static_cast<char>(std::tolower(c));
        }
        if (empty) *o++ = static_cast<char>('0' + empty);
        if (r < 7) *o++ = '/';
    }
    *o++ = ' ';
    *o++ = side == BLACK ? 'b' : 'w';
    *o++ = ' ';
    if (!castle) *o++ = '-';
    if (castle & 1) *o++ = 'K';
    if (castle & 2) *o++ = 'Q';
    if (castle & 4) *o++ = 'k';
    if (castle & 8) *o++ = 'q';
    *o++ = ' ';
    if (ep == -1) {
        *o++ = '-';
    } else {
        *o++ = square_name[ep][0];
        *o++ = square_name[ep][1];
    }
    *o = 0;
}

void print_my_fen()
{
    char buf[128];
    get_fen(buf);
    std::printf("%s\n", buf);
    std::fflush(stdout);
}

void print_fen(const char* file, const char* move_text)
{
    char buf[128];
    get_fen(buf);
    if (std::FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s %s\n", buf, move_text);
        std::fclose(f);
    }
}

void write_fen(const char* white_file, const char* black_file)
{
    char buf[128];
    get_fen(buf);
    if (std::FILE* f = std::fopen(side == WHITE ? white_file : black_file, "a")) {
        std::fprintf(f, "%s\n", buf);
        std::fclose(f);
    }
}

} // namespace posket
