#include "board/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/log.h"
#include "app/main_loop.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "search/search_types.h"

namespace brint {

namespace {

const char* const error_texts[11] = {
    "No error",
    "Empty file/buffer",
    "FEN string incomplete",
    "Board segment of fen notation has errors.\n",
    "Piece not found in SAN",
    "Unprintable character encountered in text segment",
    "Syntax error in PGN header",
    "Unterminated PGN comment, or mismached comment character stack",
    "Couldn't find movelist in PGN file.\n",
    "Illegal move in PGN file\n",
    "Syntax error",
};

const char piece_letters[] = "--pPnNbBrRqQkK";

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char* write_square(char* out, int sq)
{
    *out++ = static_cast<char>('a' + (sq & 7));
    *out++ = static_cast<char>('1' + (sq >> 3));
    return out;
}

// Pieces of `code` that attack `sq` on this board.
Bitboard attackers_of_kind(const Board& b, int code, int sq)
{
    switch (piece_type(code)) {
    case KNIGHT: return knight_attacks[sq] & b.pieces[code];
    case BISHOP: return bishop_attacks(b, sq) & b.pieces[code];
    case ROOK: return rook_attacks(b, sq) & b.pieces[code];
    case QUEEN: return queen_attacks(b, sq) & b.pieces[code];
    case KING: return king_attacks[sq] & b.pieces[code];
    case PAWN:
        return (piece_colour(code) == WHITE ? square_masks[sq].black_pawn_attacks
                                            : square_masks[sq].white_pawn_attacks) &
               b.pieces[code];
    default: return 0;
    }
}

bool leaves_king_attacked(Board& b, Move m)
{
    const int mover = b.turn;
    make_move(b, m);
    const bool attacked = in_check(b, mover);
    unmake_move(b);
    return attacked;
}

// A lone candidate moves; of several, the first (lowest square first) whose
// move keeps its own king safe.
int choose_candidate(Board& b, Bitboard candidates, int piece, int to, Move* move)
{
    const bool several = (candidates & (candidates - 1)) != 0;
    while (candidates) {
        const Move m = make_move_word(pop_lowest(candidates), to, piece, 0, b.square[to]);
        if (!several || !leaves_king_attacked(b, m)) {
            *move = m;
            return PARSE_OK;
        }
    }
    return PARSE_NO_PIECE;
}

int promotion_from_letter(char c, int colour)
{
    switch (c) {
    case 'N': return make_piece(KNIGHT, colour);
    case 'B': return make_piece(BISHOP, colour);
    case 'R': return make_piece(ROOK, colour);
    case 'Q': return make_piece(QUEEN, colour);
    default: return 0;
    }
}

} // namespace

const char* error_text(int code) { return code >= 0 && code <= 10 ? error_texts[code] : "Unknown error"; }

char piece_letter(int code)
{
    if (code == 0)
        return '-';
    return code >= 2 && code <= 13 ? piece_letters[code] : '*';
}

int piece_from_letter(char letter)
{
    for (int code = 2; code <= 13; ++code)
        if (piece_letters[code] == letter)
            return code;
    return 0;
}

int m_sprint(int type, const Board* board, char* buffer, Move m)
{
    char* out = buffer;
    if (m == NULL_MOVE || m == EMPTY_MOVE) {
        std::strcpy(buffer, m == NULL_MOVE ? "NULL" : "SKIP");
        return 4;
    }
    const int from = move_from(m), to = move_to(m), piece = move_piece(m);
    const int promotion = move_promotion(m), captured = move_captured(m);
    const bool pawn = piece_type(piece) == PAWN;
    const bool takes = captured != EMPTY || (pawn && (from & 7) != (to & 7));
    switch (type) {
    case MTT_COORDINATE:
        out = write_square(write_square(out, from), to);
        if (promotion != EMPTY)
            *out++ = static_cast<char>(std::tolower(static_cast<unsigned char>(piece_letter(promotion))));
        break;
    case MTT_LONG:
        if (!pawn)
            *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(piece_letter(piece))));
        out = write_square(out, from);
        *out++ = takes ? 'x' : '-';
        out = write_square(out, to);
        if (promotion != EMPTY) {
            *out++ = '=';
            *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(piece_letter(promotion))));
        }
        break;
    case MTT_SAN:
        if (piece_type(piece) == KING && (from == 4 || from == 60) && (to == from - 2 || to == from + 2)) {
            std::strcpy(buffer, to < from ? "O-O-O" : "O-O");
            return static_cast<int>(std::strlen(buffer));
        }
        if (pawn) {
            if (takes) {
                *out++ = static_cast<char>('a' + (from & 7));
                *out++ = 'x';
            }
            out = write_square(out, to);
            if (promotion != EMPTY) {
                *out++ = '=';
                *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(piece_letter(promotion))));
            }
            break;
        }
        *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(piece_letter(piece))));
        if (board != nullptr) {
            const Bitboard others = attackers_of_kind(*board, piece, to) & ~(Bitboard{1} << from);
            if (others != 0) {
                const bool same_rank = (others & rank_mask[from >> 3]) != 0;
                const bool same_file = (others & file_mask[from & 7]) != 0;
                if (same_rank)
                    *out++ = static_cast<char>('a' + (from & 7));
                if (same_file)
                    *out++ = static_cast<char>('1' + (from >> 3));
                if (!same_rank && !same_file)
                    *out++ = static_cast<char>('a' + (from & 7));
            }
        }
        if (captured != EMPTY)
            *out++ = 'x';
        out = write_square(out, to);
        break;
    default:
        std::printf("Bad MTT in m_sprint(): %d\n", type);
        terminate_process(1);
    }
    *out = '\0';
    return static_cast<int>(out - buffer);
}

int parse_move_text(Board& b, const char* text, int* used, Move* move)
{
    *move = 0;
    *used = 0;
    const char* p = text;
    while (*p != '\0' && is_space(*p))
        ++p;
    if (*p == '\0')
        return PARSE_EMPTY;
    const int side = b.turn;
    auto finish = [&](const char* end, Move m) {
        if (*end == '+' || *end == '#')
            ++end;
        *used = static_cast<int>(end - text);
        *move = m;
        return PARSE_OK;
    };

    // Coordinate form.
    if (is_file(p[0]) && is_rank(p[1]) && is_file(p[2]) && is_rank(p[3])) {
        const int from = (p[1] - '1') * 8 + (p[0] - 'a');
        const int to = (p[3] - '1') * 8 + (p[2] - 'a');
        if (b.square[from] == EMPTY)
            return PARSE_NO_PIECE;
        int promotion = 0;
        const char* end = p + 4;
        if (p[4] == 'b' || p[4] == 'n' || p[4] == 'q' || p[4] == 'r') {
            promotion = promotion_from_letter(static_cast<char>(std::toupper(static_cast<unsigned char>(p[4]))), side);
            ++end;
        }
        *used = static_cast<int>(end - text);
        *move = make_move_word(from, to, b.square[from], promotion, b.square[to]);
        return PARSE_OK;
    }

    // Castling, the long form tested first.
    const int king_from = side == WHITE ? 4 : 60;
    const int king = make_piece(KING, side);
    for (const char* word : {"0-0-0", "O-O-O", "o-o-o"})
        if (std::strncmp(p, word, 5) == 0)
            return finish(p + 5, make_move_word(king_from, king_from - 2, king, 0, b.square[king_from - 2]));
    for (const char* word : {"0-0", "O-O", "o-o"})
        if (std::strncmp(p, word, 3) == 0)
            return finish(p + 3, make_move_word(king_from, king_from + 2, king, 0, b.square[king_from + 2]));

    const char* q = p;
    Move m = 0;
    bool pawn_move = false;
    if (std::strchr("BKNQR", *q) != nullptr && *q != '\0') {
        const int type = *q == 'B' ? BISHOP : *q == 'K' ? KING : *q == 'N' ? KNIGHT : *q == 'Q' ? QUEEN : ROOK;
        ++q;
        int from_file = -1, from_rank = -1;
        if (is_file(*q))
            from_file = *q++ - 'a';
        if (is_rank(*q))
            from_rank = *q++ - '1';
        if (*q == 'x')
            ++q;
        int to;
        if (is_file(q[0]) && is_rank(q[1])) {
            to = (q[1] - '1') * 8 + (q[0] - 'a');
            q += 2;
        } else if (from_file >= 0 && from_rank >= 0) {
            to = from_rank * 8 + from_file;
            from_file = from_rank = -1;
        } else {
            return PARSE_SYNTAX;
        }
        const int piece = make_piece(type, side);
        if (type == KING) {
            m = make_move_word(b.king_square[side], to, piece, 0, b.square[to]);
        } else {
            Bitboard candidates = attackers_of_kind(b, piece, to);
            if (from_file >= 0)
                candidates &= file_mask[from_file];
            if (from_rank >= 0)
                candidates &= rank_mask[from_rank];
            if (const int code = choose_candidate(b, candidates, piece, to, &m); code != PARSE_OK)
                return code;
        }
    } else if (is_file(q[0]) && q[1] == 'x' && is_file(q[2]) && is_rank(q[3])) {
        // exd5: the pawns of that file that attack the to-square.
        const int to = (q[3] - '1') * 8 + (q[2] - 'a');
        const int pawn = make_piece(PAWN, side);
        const Bitboard candidates = attackers_of_kind(b, pawn, to) & file_mask[q[0] - 'a'];
        if (const int code = choose_candidate(b, candidates, pawn, to, &m); code != PARSE_OK)
            return code;
        q += 4;
        pawn_move = true;
    } else if (is_file(q[0]) && is_file(q[1])) {
        // ed: the first pawn on the first file, from rank 1 up, that can take a pawn on the second.
        const int file = q[0] - 'a', target_file = q[1] - 'a';
        if (file - target_file != 1 && target_file - file != 1)
            return PARSE_NO_PIECE;
        const int pawn = make_piece(PAWN, side), enemy = make_piece(PAWN, side ^ 1);
        const int forward = side == WHITE ? 8 : -8;
        for (int rank = 0; rank < 8; ++rank) {
            const int from = rank * 8 + file;
            const int to = from + forward + (target_file - file);
            if (b.square[from] == pawn && to >= 0 && to < 64 && b.square[to] == enemy) {
                *used = static_cast<int>(q + 2 - text);
                *move = make_move_word(from, to, pawn, 0, enemy);
                return PARSE_OK;
            }
        }
        return PARSE_NO_PIECE;
    } else if (is_file(q[0]) && is_rank(q[1])) {
        // e4: a push from one or two squares behind.
        const int to = (q[1] - '1') * 8 + (q[0] - 'a');
        const int pawn = make_piece(PAWN, side);
        const int back = side == WHITE ? -8 : 8;
        const int double_rank = side == WHITE ? 3 : 4;
        int from = -1;
        if (to + back >= 0 && to + back < 64 && b.square[to + back] == pawn)
            from = to + back;
        else if ((to >> 3) == double_rank && b.square[to + 2 * back] == pawn)
            from = to + 2 * back;
        if (from < 0)
            return PARSE_NO_PIECE;
        m = make_move_word(from, to, pawn, 0, b.square[to]);
        q += 2;
        pawn_move = true;
    } else {
        return PARSE_SYNTAX;
    }

    if (*q == '=') {
        const int promotion = promotion_from_letter(q[1], side);
        if (!pawn_move || promotion == 0)
            return PARSE_SYNTAX;
        m |= static_cast<Move>(promotion) << 16;
        q += 2;
    }
    return finish(q, m);
}

namespace {

// Keeps an en-passant square only where a double step can have led to it (the
// square it crossed and the one it left empty, the pawn in front) and a capture
// onto it is possible now.
int checked_ep_square(const Board& b, int sq)
{
    const int rank = sq >> 3;
    if (b.square[sq] != EMPTY)
        return 0;
    if (rank == 5 && b.turn == WHITE && b.square[sq - 8] == BPAWN && b.square[sq + 8] == EMPTY &&
        (square_masks[sq].black_pawn_attacks & b.pieces[WPAWN]))
        return sq;
    if (rank == 2 && b.turn == BLACK && b.square[sq + 8] == WPAWN && b.square[sq - 8] == EMPTY &&
        (square_masks[sq].white_pawn_attacks & b.pieces[BPAWN]))
        return sq;
    return 0;
}

const char* skip_space(const char* p)
{
    while (*p != '\0' && is_space(*p))
        ++p;
    return p;
}

int read_fen(Board& b, const char* text, int* used, Move* best_moves, int* best_count, int best_capacity)
{
    set_start_position(b);
    const char* p = skip_space(text);
    if (*p == '\0')
        return PARSE_EMPTY;
    for (int& piece : b.square)
        piece = EMPTY;
    int rank = 7, file = 0;
    for (;;) {
        const char c = *p;
        if (c == '\0')
            return PARSE_BAD_BOARD;
        ++p;
        if (const int code = piece_from_letter(c)) {
            if (file > 7)
                return PARSE_BAD_BOARD;
            b.square[rank * 8 + file++] = code;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8)
                return PARSE_BAD_BOARD;
        } else if (c == '/') {
            if (file != 8 || rank == 0)
                return PARSE_BAD_BOARD;
            --rank;
            file = 0;
        } else {
            return PARSE_BAD_BOARD;
        }
        if (rank == 0 && file == 8)
            break;
    }
    b.ep_square = 0;
    b.castle = 0;
    rebuild_board(b);
    for (int colour = 0; colour < 2; ++colour) {
        if (b.pawn_count[colour] > 8 || population_count(b.pieces[make_piece(KING, colour)]) != 1)
            return PARSE_BAD_BOARD;
    }
    if (b.all_pawns & (rank_mask[0] | rank_mask[7]))
        return PARSE_BAD_BOARD;

    p = skip_space(p);
    if (*p == '\0')
        return PARSE_EMPTY;
    if (*p == 'w')
        b.turn = WHITE;
    else if (*p == 'b')
        b.turn = BLACK;
    else
        return PARSE_FEN_INCOMPLETE;
    ++p;
    if (in_check(b, b.turn ^ 1))
        return PARSE_BAD_BOARD;

    p = skip_space(p);
    if (*p == '\0')
        return PARSE_EMPTY;
    for (;; ++p) {
        if (*p == 'K')
            b.castle |= WKC;
        else if (*p == 'Q')
            b.castle |= WQC;
        else if (*p == 'k')
            b.castle |= BKC;
        else if (*p == 'q')
            b.castle |= BQC;
        else
            break;
    }
    if (*p != '\0')
        ++p;
    if (b.square[4] != WKING)
        b.castle &= ~(WKC | WQC);
    if (b.square[60] != BKING)
        b.castle &= ~(BKC | BQC);
    if (b.square[0] != WROOK)
        b.castle &= ~WQC;
    if (b.square[7] != WROOK)
        b.castle &= ~WKC;
    if (b.square[56] != BROOK)
        b.castle &= ~BQC;
    if (b.square[63] != BROOK)
        b.castle &= ~BKC;

    p = skip_space(p);
    if (*p == '\0')
        return PARSE_EMPTY;
    if (*p == '-') {
        ++p;
    } else {
        if (!is_file(p[0]) || !is_rank(p[1]))
            return PARSE_FEN_INCOMPLETE;
        const int sq = (p[1] - '1') * 8 + (p[0] - 'a');
        const int ep_rank = sq >> 3;
        if (ep_rank < 2 || ep_rank > 5)
            return PARSE_FEN_INCOMPLETE;
        p += 2;
        b.ep_square = checked_ep_square(b, sq);
    }

    p = skip_space(p);
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* end = nullptr;
        b.half_moves = static_cast<std::int32_t>(std::strtol(p, &end, 10) & 0x7FFFFFFF);
        p = skip_space(end);
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            b.move_number = static_cast<std::int32_t>(std::strtol(p, &end, 10) & 0x7FFFFFFF);
            p = skip_space(end);
        }
    }
    rebuild_board(b);

    if (best_moves != nullptr && best_count != nullptr && *p != '\0') {
        *best_count = 0;
        if (std::strncmp(p, "bm", 2) == 0) {
            p += p[2] == '\0' ? 2 : 3;
            while (*best_count < best_capacity) {
                int move_used = 0;
                Move m = 0;
                if (parse_move_text(b, p, &move_used, &m) != PARSE_OK)
                    break;
                best_moves[(*best_count)++] = m;
                p += move_used;
            }
        }
    }
    *used = static_cast<int>(p - text);
    return PARSE_OK;
}

} // namespace

int set_board_from_fen(Board& board, const char* text, int* used, Move* best_moves, int* best_count,
                       int best_capacity)
{
    auto scratch = std::make_unique<Board>();
    int scratch_used = 0;
    const int code = read_fen(*scratch, text, &scratch_used, best_moves, best_count, best_capacity);
    if (used != nullptr)
        *used = scratch_used;
    if (code == PARSE_OK)
        board = *scratch;
    return code;
}

std::string pv_sprint(const Move* moves, int count, int type, bool numbering, const Board* board)
{
    std::string text;
    if (count <= 0)
        return text;
    std::unique_ptr<Board> walk;
    if (type == MTT_SAN && board != nullptr)
        walk = std::make_unique<Board>(*board);
    int colour = piece_colour(move_piece(moves[0]));
    int number = 1;
    char buffer[32];
    for (int i = 0; i < count; ++i) {
        if (numbering) {
            if (colour == WHITE) {
                if (i > 0)
                    ++number;
                std::snprintf(buffer, sizeof buffer, "%d. ", number);
                text += buffer;
            } else if (i == 0) {
                text += "1... ";
            }
        }
        m_sprint(type, walk ? walk.get() : board, buffer, moves[i]);
        text += buffer;
        text += ' ';
        if (walk)
            make_move(*walk, moves[i]);
        colour ^= 1;
    }
    return text;
}

const char* move_text(Move move)
{
    thread_local char ring[8][16];
    thread_local int next = 0;
    char* buffer = ring[next];
    next = (next + 1) & 7;
    m_sprint(MTT_LONG, nullptr, buffer, move);
    return buffer;
}

void print_move_text(Move move, int type, const Board* board)
{
    char text[16];
    m_sprint(type, board, text, move);
    std::printf("%s", text);
}

void print_count(std::uint64_t count) { std::printf("%llu", static_cast<unsigned long long>(count)); }

std::string bitboard_sprint(Bitboard set)
{
    std::string text(64, '0');
    for (int sq = 0; sq < 64; ++sq)
        if (set & (Bitboard{1} << sq))
            text[sq] = '1';
    return text;
}

std::string board_sprint(const Board& b, bool with_bitboards)
{
    std::string text;
    char line[160];
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            std::snprintf(line, sizeof line, "%c ", piece_letter(b.square[rank * 8 + file]));
            text += line;
        }
        text += '\n';
    }
    std::snprintf(line, sizeof line, "\nWQC:%d WKC:%d BQC:%d BKC:%d Turn:%s EP:%d\n", (b.castle & WQC) ? 1 : 0,
                  (b.castle & WKC) ? 1 : 0, (b.castle & BQC) ? 1 : 0, (b.castle & BKC) ? 1 : 0,
                  b.turn == WHITE ? "WHITE" : "BLACK", b.ep_square);
    text += line;
    std::snprintf(line, sizeof line, "MB: %5d WPC: %d BPC: %d HM:%d HKL:%X HKH:%X\n", b.mat_balance,
                  b.piece_count[WHITE], b.piece_count[BLACK], b.half_moves, static_cast<unsigned>(b.hash_key),
                  static_cast<unsigned>(b.hash_key >> 32));
    text += line;
    if (with_bitboards) {
        const struct {
            const char* label;
            Bitboard set;
        } rows[] = {
            {"\nall_pieces:    ", b.all_pieces},       {"\nrot_90:        ", b.rot_90},
            {"\nh1a8_diag:     ", b.h1a8_diag},        {"\na1h8_diag:     ", b.a1h8_diag},
            {"\nrot0_x:        ", b.rot0_x},           {"\nrot90_x:       ", b.rot90_x},
            {"\na1h8_x:        ", b.a1h8_x},           {"\nh1a8_x:        ", b.h1a8_x},
            {"\npieces[WHITE]:      ", b.pieces[WHITE]}, {"\npieces[BLACK]:      ", b.pieces[BLACK]},
            {"\npieces[WPAWN]:       ", b.pieces[WPAWN]}, {"\npieces[BPAWN]:       ", b.pieces[BPAWN]},
            {"\npieces[WKNIGHT]:     ", b.pieces[WKNIGHT]}, {"\npieces[BKNIGHT]:     ", b.pieces[BKNIGHT]},
            {"\npieces[WBISHOP]:     ", b.pieces[WBISHOP]}, {"\npieces[BBISHOP]:     ", b.pieces[BBISHOP]},
            {"\npieces[WROOK]:       ", b.pieces[WROOK]}, {"\npieces[BROOK]:       ", b.pieces[BROOK]},
            {"\npieces[WQUEEN]:      ", b.pieces[WQUEEN]}, {"\npieces[BQUEEN]:      ", b.pieces[BQUEEN]},
            {"\npieces[WKING]:        ", b.pieces[WKING]}, {"\npieces[BKING]:        ", b.pieces[BKING]},
        };
        for (const auto& row : rows) {
            text += row.label;
            text += bitboard_sprint(row.set);
        }
    }
    text += '\n';
    return text;
}

void stack_dump(const CpuContext* cpu, const char* function, const char* file, int line)
{
    if (cpu == nullptr)
        cpu = cpu_table[0];
    log_printf("\nstack_dump: CPU%d %s() %s:%d\n", cpu != nullptr ? cpu->id : 0, function, file, line);
    if (cpu == nullptr)
        return;
    for (int level = 0; level <= cpu->stack_index && level < kStackLevels; ++level) {
        const SearchFrame* f = cpu->stack[level].frame;
        if (f == nullptr)
            continue;
        // The move that led here: the parent level's, or the last game move at the root.
        const Move led = level > 0 ? cpu->stack[level - 1].move
                                   : static_cast<Move>(cpu->board.undo[cpu->root_stack_pos].move);
        log_printf("ply: %2d depth: %3d move: %6s search: %d  mg_status: %d tt: {%d, %6s} alpha: %6d beta: %6d "
                   "a: %6d best: {%7d, %6s} ev=%d\n",
                   f->ply, f->depth, move_text(led), cpu->stack[level].search, f->phase, f->tt_score,
                   move_text(f->tt_move), f->alpha, f->beta, f->cur_alpha, f->best_score, move_text(f->best_move),
                   f->static_eval);
    }
}

} // namespace brint
