#include "testing/chess_rules.h"
#include "testing/fen_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <sstream>

namespace enginetest::chess {

namespace {

struct Move {
    int from, to;        // a castling move: the king's square and, as written, its destination or rook's square
    char promotion;      // 'q', 'r', 'b', 'n' or 0
    int castling = -1;   // the right a castling move uses (Position::castle), or -1
};

int fileOf(int sq) { return sq % 8; }
int rankOf(int sq) { return sq / 8; }
bool isWhite(char piece) { return piece >= 'A' && piece <= 'Z'; }
bool isOwn(char piece, bool white) { return piece != '.' && isWhite(piece) == white; }
char lower(char piece) { return static_cast<char>(std::tolower(static_cast<unsigned char>(piece))); }

// The square `df` files and `dr` ranks from `sq`, or -1 off the board.
int step(int sq, int df, int dr)
{
    int f = fileOf(sq) + df, r = rankOf(sq) + dr;
    return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : r * 8 + f;
}

constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kRook[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishop[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool attacked(const Position& p, int sq, bool byWhite)
{
    auto is = [&](int s, char kind) { return s >= 0 && p.board[s] != '.' && isWhite(p.board[s]) == byWhite && lower(p.board[s]) == kind; };
    int forward = byWhite ? 1 : -1;
    // A pawn of `byWhite` attacks from one rank behind `sq` (seen from its side).
    if (is(step(sq, -1, -forward), 'p') || is(step(sq, 1, -forward), 'p'))
        return true;
    for (auto& d : kKnight)
        if (is(step(sq, d[0], d[1]), 'n'))
            return true;
    for (auto& d : kKing)
        if (is(step(sq, d[0], d[1]), 'k'))
            return true;
    auto slides = [&](const int (&dirs)[4][2], char kind) {
        for (auto& d : dirs) {
            for (int s = step(sq, d[0], d[1]); s >= 0; s = step(s, d[0], d[1])) {
                if (p.board[s] == '.')
                    continue;
                if (is(s, kind) || is(s, 'q'))
                    return true;
                break;
            }
        }
        return false;
    };
    return slides(kRook, 'r') || slides(kBishop, 'b');
}

int kingSquare(const Position& p, bool white)
{
    for (int s = 0; s < 64; ++s)
        if (p.board[s] == (white ? 'K' : 'k'))
            return s;
    return -1;
}

void pseudoMoves(const Position& p, std::vector<Move>& out)
{
    const bool white = p.whiteToMove;
    const int forward = white ? 1 : -1;
    for (int from = 0; from < 64; ++from) {
        const char piece = p.board[from];
        if (!isOwn(piece, white))
            continue;
        auto add = [&](int to) {
            if (lower(piece) == 'p' && (rankOf(to) == 0 || rankOf(to) == 7))
                for (char promotion : {'q', 'r', 'b', 'n'})
                    out.push_back({from, to, promotion});
            else
                out.push_back({from, to, 0});
        };
        switch (lower(piece)) {
        case 'p': {
            int one = step(from, 0, forward);
            if (one >= 0 && p.board[one] == '.') {
                add(one);
                int two = step(one, 0, forward);
                if (rankOf(from) == (white ? 1 : 6) && p.board[two] == '.')
                    add(two);
            }
            for (int df : {-1, 1}) {
                int to = step(from, df, forward);
                if (to >= 0 && ((p.board[to] != '.' && !isOwn(p.board[to], white)) || to == p.enPassant))
                    add(to);
            }
            break;
        }
        case 'n':
        case 'k':
            for (auto& d : lower(piece) == 'n' ? kKnight : kKing) {
                int to = step(from, d[0], d[1]);
                if (to >= 0 && !isOwn(p.board[to], white))
                    add(to);
            }
            break;
        default: {
            const char kind = lower(piece);
            for (int set = 0; set < 2; ++set) {
                if ((set == 0 && kind == 'b') || (set == 1 && kind == 'r'))
                    continue;
                for (auto& d : set == 0 ? kRook : kBishop)
                    for (int to = step(from, d[0], d[1]); to >= 0; to = step(to, d[0], d[1])) {
                        if (isOwn(p.board[to], white))
                            break;
                        add(to);
                        if (p.board[to] != '.')
                            break;
                    }
            }
        }
        }
    }
    // Castling: the right, every square king and rook cross or reach empty
    // but for those two, the king's path unattacked from its square on. The
    // legality filter then sees a king that its rook shielded.
    const int king = kingSquare(p, white);
    if (king < 0 || attacked(p, king, !white))
        return;
    for (int right : {white ? 0 : 2, white ? 1 : 3}) {
        const int rook = p.castleRook[right];
        if (!p.castle[right] || p.board[rook] != (white ? 'R' : 'r'))
            continue;
        const bool kingSide = right % 2 == 0;
        const int backRank = white ? 0 : 56;
        const int kingTo = backRank + (kingSide ? 6 : 2), rookTo = backRank + (kingSide ? 5 : 3);
        const int low = std::min({king, rook, kingTo, rookTo}), high = std::max({king, rook, kingTo, rookTo});
        bool free = true;
        for (int s = low; s <= high && free; ++s)
            free = s == king || s == rook || p.board[s] == '.';
        for (int s = king; s != kingTo && free;) {
            s += kingTo > king ? 1 : -1;
            free = !attacked(p, s, !white);
        }
        if (free)
            out.push_back({king, p.chess960 ? rook : kingTo, 0, right});
    }
}

Position played(const Position& p, const Move& m)
{
    Position n = p;
    const char piece = p.board[m.from];
    const bool white = p.whiteToMove;
    const bool capture = p.board[m.to] != '.' && m.castling < 0;
    n.board[m.to] = m.promotion ? (white ? static_cast<char>(std::toupper(m.promotion)) : m.promotion) : piece;
    n.board[m.from] = '.';
    n.enPassant = -1;
    if (lower(piece) == 'p') {
        if (m.to == p.enPassant)
            n.board[step(m.to, 0, white ? -1 : 1)] = '.';
        if (rankOf(m.to) - rankOf(m.from) == 2 * (white ? 1 : -1))
            n.enPassant = step(m.from, 0, white ? 1 : -1);
    }
    if (m.castling >= 0) {
        const int backRank = white ? 0 : 56;
        const bool kingSide = m.castling % 2 == 0;
        n.board[m.from] = n.board[p.castleRook[m.castling]] = '.';
        n.board[backRank + (kingSide ? 6 : 2)] = piece;
        n.board[backRank + (kingSide ? 5 : 3)] = white ? 'R' : 'r';
    }
    // A right goes once its king moves or its rook leaves or is taken.
    for (int i = 0; i < 4; ++i)
        if ((lower(piece) == 'k' && (i < 2) == white) || m.from == p.castleRook[i] || m.to == p.castleRook[i])
            n.castle[i] = false;
    n.halfmoves = lower(piece) == 'p' || capture ? 0 : p.halfmoves + 1;
    if (!white)
        ++n.fullmoves;
    n.whiteToMove = !white;
    // An en-passant square is kept only where a pawn can take on it.
    if (n.enPassant >= 0) {
        bool taker = false;
        for (int df : {-1, 1}) {
            int s = step(n.enPassant, df, white ? 1 : -1);
            taker = taker || (s >= 0 && n.board[s] == (white ? 'p' : 'P'));
        }
        if (!taker)
            n.enPassant = -1;
    }
    return n;
}

std::vector<Move> legal(const Position& p)
{
    std::vector<Move> pseudo, out;
    pseudoMoves(p, pseudo);
    for (const Move& m : pseudo) {
        Position n = played(p, m);
        int king = kingSquare(n, p.whiteToMove);
        if (king >= 0 && !attacked(n, king, !p.whiteToMove))
            out.push_back(m);
    }
    return out;
}

std::string text(const Move& m)
{
    std::string s{static_cast<char>('a' + fileOf(m.from)), static_cast<char>('1' + rankOf(m.from)),
                  static_cast<char>('a' + fileOf(m.to)), static_cast<char>('1' + rankOf(m.to))};
    if (m.promotion)
        s += m.promotion;
    return s;
}

std::optional<Position> refuse(std::string* why, const std::string& what)
{
    if (why)
        *why = what;
    return std::nullopt;
}

bool readCount(const std::string& word, int& value)
{
    if (word.empty() || word.size() > 6)
        return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::stoi(word);
    return true;
}

// Reads a castling field into `p` (its board set): nullopt when it is
// malformed. A right whose king or rook is not where it must be is dropped.
bool readCastling(const std::string& field, Position& p)
{
    if (field == "-")
        return true;
    for (char c : field) {
        if (!p.chess960) {
            auto at = std::string_view("KQkq").find(c);
            if (at == std::string_view::npos || p.castle[at])
                return false;
            p.castle[at] = true;
            continue;
        }
        const bool white = std::isupper(static_cast<unsigned char>(c));
        const char letter = lower(c);
        if (letter != 'k' && letter != 'q' && (letter < 'a' || letter > 'h'))
            return false;
        const int backRank = white ? 0 : 56;
        const char rook = white ? 'R' : 'r';
        int king = -1;
        for (int f = 0; f < 8; ++f)
            if (p.board[backRank + f] == (white ? 'K' : 'k'))
                king = backRank + f;
        // K and Q: the outermost rook of that wing; a letter: the rook on that file.
        int square = -1;
        bool kingSide = letter == 'k';
        if (letter == 'k' || letter == 'q') {
            for (int f = 0; f < 8; ++f) {
                const int s = backRank + (kingSide ? 7 - f : f);
                if (s == king)
                    break;
                if (p.board[s] == rook) {
                    square = s;
                    break;
                }
            }
        } else {
            square = backRank + (letter - 'a');
            kingSide = king >= 0 && square > king;
        }
        const int right = (white ? 0 : 2) + (kingSide ? 0 : 1);
        if (p.castle[right])
            return false;
        if (king < 0 || square < 0 || square == king || p.board[square] != rook)
            continue; // dropped
        p.castle[right] = true;
        p.castleRook[right] = square;
    }
    return true;
}

} // namespace

Position startPosition() { return *readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"); }

std::string toFen(const Position& p)
{
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = p.board[static_cast<std::size_t>(rank * 8 + file)];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty)
                fen += std::to_string(empty);
            empty = 0;
            fen += c;
        }
        if (empty)
            fen += std::to_string(empty);
        if (rank)
            fen += '/';
    }
    fen += p.whiteToMove ? " w " : " b ";
    std::string rights;
    for (int i = 0; i < 4; ++i)
        if (p.castle[i])
            rights += "KQkq"[i];
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    if (p.enPassant < 0)
        fen += '-';
    else
        fen += std::string{static_cast<char>('a' + p.enPassant % 8), static_cast<char>('1' + p.enPassant / 8)};
    return fen + " " + std::to_string(p.halfmoves) + " " + std::to_string(p.fullmoves);
}

std::optional<Position> readFen(const std::string& fen, std::string* why, bool chess960)
{
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;)
        fields.push_back(f);
    if (fields.size() < 4 || fields.size() > 6)
        return refuse(why, "a FEN of " + std::to_string(fields.size()) + " fields");
    Position p;
    p.chess960 = chess960;
    p.board.fill('.');
    int rank = 7, file = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != 8 || rank == 0)
                return refuse(why, "a malformed board");
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8)
                return refuse(why, "a malformed board");
        } else if (std::string_view("PNBRQKpnbrqk").find(c) != std::string_view::npos && file < 8) {
            p.board[rank * 8 + file++] = c;
        } else {
            return refuse(why, "a malformed board");
        }
    }
    if (rank != 0 || file != 8)
        return refuse(why, "a malformed board");
    if (fields[1] != "w" && fields[1] != "b")
        return refuse(why, "a malformed side to move");
    p.whiteToMove = fields[1] == "w";
    if (!readCastling(fields[2], p))
        return refuse(why, "a malformed castling field");
    if (fields[3] != "-") {
        const std::string& ep = fields[3];
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6'))
            return refuse(why, "a malformed en-passant square");
        p.enPassant = (ep[1] - '1') * 8 + (ep[0] - 'a');
    }
    if ((fields.size() > 4 && !readCount(fields[4], p.halfmoves)) || (fields.size() > 5 && !readCount(fields[5], p.fullmoves)))
        return refuse(why, "a malformed move counter");

    int kings[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        if (lower(p.board[s]) == 'k')
            ++kings[isWhite(p.board[s]) ? 0 : 1];
        if (lower(p.board[s]) == 'p' && (rankOf(s) == 0 || rankOf(s) == 7))
            return refuse(why, "a pawn on the first or last rank");
    }
    if (kings[0] != 1 || kings[1] != 1)
        return refuse(why, std::string(kings[0] != 1 ? "White" : "Black") + " has " +
                               std::to_string(kings[kings[0] != 1 ? 0 : 1]) + " kings");
    if (inCheck(p, !p.whiteToMove))
        return refuse(why, "the side not to move is in check");

    // Fields that cannot hold are dropped (Chess960 rights already are).
    for (int i = 0; i < 4 && !chess960; ++i)
        if (p.board[i < 2 ? 4 : 60] != (i < 2 ? 'K' : 'k') || p.board[p.castleRook[i]] != (i < 2 ? 'R' : 'r'))
            p.castle[i] = false;
    if (p.enPassant >= 0) {
        const int forward = p.whiteToMove ? 1 : -1; // toward the side that made the double step
        const int pawn = step(p.enPassant, 0, -forward), behind = step(p.enPassant, 0, forward);
        if (rankOf(p.enPassant) != (p.whiteToMove ? 5 : 2) || p.board[pawn] != (p.whiteToMove ? 'p' : 'P') ||
            p.board[p.enPassant] != '.' || p.board[behind] != '.')
            p.enPassant = -1;
    }
    return p;
}

std::optional<Position> fromUciPosition(const std::string& command, std::string* why, bool chess960)
{
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.size() < 2 || words[0] != "position")
        return refuse(why, "no position command");
    std::size_t i = 2;
    std::optional<Position> p;
    if (words[1] == "startpos") {
        p = startPosition();
        p->chess960 = chess960;
    } else if (words[1] == "fen") {
        std::string fen;
        for (; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
        p = readFen(fen, why, chess960);
        if (!p)
            return p;
    } else {
        return refuse(why, "a position that is neither startpos nor fen");
    }
    if (i < words.size()) {
        if (words[i] != "moves")
            return refuse(why, "a word after the position that is not \"moves\"");
        for (++i; i < words.size(); ++i)
            if (!makeMove(*p, words[i]))
                return refuse(why, "the move " + words[i] + " is not legal");
    }
    return p;
}

bool inCheck(const Position& position, bool white)
{
    int king = kingSquare(position, white);
    return king >= 0 && attacked(position, king, !white);
}

std::vector<std::string> legalMoves(const Position& position)
{
    std::vector<std::string> out;
    for (const Move& m : legal(position))
        out.push_back(text(m));
    return out;
}

std::string castlingMove(const Position& position, bool kingSide)
{
    const int right = (position.whiteToMove ? 0 : 2) + (kingSide ? 0 : 1);
    for (const Move& m : legal(position))
        if (m.castling == right)
            return text(m);
    return {};
}

bool isLegal(const Position& position, const std::string& move)
{
    for (const Move& m : legal(position))
        if (text(m) == move)
            return true;
    return false;
}

bool makeMove(Position& position, const std::string& move)
{
    for (const Move& m : legal(position))
        if (text(m) == move) {
            position = played(position, m);
            return true;
        }
    return false;
}

std::uint64_t perft(const Position& position, int depth)
{
    if (depth == 0)
        return 1;
    auto moves = legal(position);
    if (depth == 1)
        return moves.size();
    std::uint64_t n = 0;
    for (const Move& m : moves)
        n += perft(played(position, m), depth - 1);
    return n;
}

int firstIllegalMove(Position position, const std::vector<std::string>& moves)
{
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (!makeMove(position, moves[i]))
            return static_cast<int>(i);
    return -1;
}

std::string readMove(const Position& position, const std::string& written)
{
    std::string t = written;
    while (!t.empty() && std::string("+#!?").find(t.back()) != std::string::npos)
        t.pop_back();
    if (t == "O-O" || t == "0-0")
        return castlingMove(position, true);
    if (t == "O-O-O" || t == "0-0-0")
        return castlingMove(position, false);
    std::string coordinate;
    for (char c : t)
        if (c != '=')
            coordinate += lower(c);
    if (isLegal(position, coordinate))
        return coordinate;
    // Algebraic: [piece][from file][from rank][x]to[=promotion].
    if (t.size() < 2)
        return {};
    char promotion = 0;
    if (std::string("QRBNqrbn").find(t.back()) != std::string::npos && t.size() >= 3 &&
        (std::isdigit(static_cast<unsigned char>(t[t.size() - 2])) || t[t.size() - 2] == '=')) {
        promotion = lower(t.back());
        t.pop_back();
        if (t.back() == '=')
            t.pop_back();
    }
    if (t.size() < 2)
        return {};
    const char file = t[t.size() - 2], rank = t.back();
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return {};
    const int to = (rank - '1') * 8 + (file - 'a');
    std::string head = t.substr(0, t.size() - 2);
    char kind = 'p';
    if (!head.empty() && std::string("NBRQK").find(head[0]) != std::string::npos) {
        kind = lower(head[0]);
        head.erase(0, 1);
    }
    int fromFile = -1, fromRank = -1;
    for (char c : head) {
        if (c >= 'a' && c <= 'h')
            fromFile = c - 'a';
        else if (c >= '1' && c <= '8')
            fromRank = c - '1';
        else if (c != 'x' && c != '-' && c != ':')
            return {};
    }
    std::string found;
    for (const Move& m : legal(position)) {
        if (m.castling >= 0 || m.to != to || lower(position.board[m.from]) != kind || m.promotion != promotion ||
            (fromFile >= 0 && fileOf(m.from) != fromFile) || (fromRank >= 0 && rankOf(m.from) != fromRank))
            continue;
        if (!found.empty())
            return {}; // ambiguous
        found = text(m);
    }
    return found;
}

namespace {

// A move packed for the solver's table: from, to and the promotion's index.
std::uint16_t packed(const Move& m)
{
    const int promotion = m.promotion ? static_cast<int>(std::string_view("qrbn").find(m.promotion)) + 1 : 0;
    return static_cast<std::uint16_t>(m.from | m.to << 6 | promotion << 12);
}

// A 64-bit FNV-1a hash of what positionKey holds.
std::uint64_t hashOf(const Position& p)
{
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (char c : p.board)
        mix(static_cast<unsigned char>(c));
    mix(p.whiteToMove ? 'w' : 'b');
    for (int i = 0; i < 4; ++i)
        mix(p.castle[i] ? static_cast<unsigned char>(p.castleRook[i] + 1) : 0);
    mix(static_cast<unsigned char>(p.enPassant + 1));
    return h;
}

// A side with its king alone cannot mate.
bool hasMaterial(const Position& p, bool white)
{
    for (char c : p.board)
        if (isOwn(c, white) && lower(c) != 'k')
            return true;
    return false;
}

struct OutOfBudget {};

} // namespace

MateSolver::MateSolver(std::uint64_t budget) : budget_(budget) {}
MateSolver::~MateSolver() = default;

std::optional<bool> MateSolver::mates(const Position& position, int moves)
{
    return ask(position, moves, [&] {
        for (int k = 1; k <= moves; ++k)
            if (matesIn(position, k))
                return true;
        return false;
    });
}

std::optional<bool> MateSolver::mated(const Position& position, int moves)
{
    return ask(position, -1 - moves, [&] {
        for (int k = 0; k <= moves; ++k)
            if (matedIn(position, k))
                return true;
        return false;
    });
}

std::optional<int> MateSolver::distance(const Position& position, int maxMoves)
{
    for (int n = 1; n <= maxMoves; ++n) {
        const auto mates = this->mates(position, n);
        if (!mates)
            return std::nullopt;
        if (*mates)
            return n;
        const auto mated = this->mated(position, n);
        if (!mated)
            return std::nullopt;
        if (*mated)
            return legal(position).empty() ? 0 : -n;
    }
    return 0;
}

std::optional<int> MateSolver::distanceAfter(const Position& position, const std::string& move, int maxMoves)
{
    Position after = position;
    if (!makeMove(after, move))
        return 0;
    for (int n = 1; n <= maxMoves; ++n) {
        const auto mated = this->mated(after, n - 1);
        if (!mated)
            return std::nullopt;
        if (*mated)
            return n;
        const auto mates = this->mates(after, n);
        if (!mates)
            return std::nullopt;
        if (*mates)
            return -n;
    }
    return 0;
}

std::optional<bool> MateSolver::ask(const Position& position, int question, const std::function<bool()>& answer)
{
    nodes_ = 0;
    const auto key = std::make_pair(hashOf(position), question);
    if (unsettled_.count(key))
        return std::nullopt;
    try {
        return answer();
    } catch (const OutOfBudget&) {
        unsettled_.insert(key); // asked again, it would only spend the budget again
        return std::nullopt;
    }
}

MateSolver::Entry& MateSolver::entry(const Position& p)
{
    if (++nodes_ > budget_ && budget_ != 0)
        throw OutOfBudget{};
    return table_[hashOf(p)];
}

// The side to move mates within `k` of its moves (k >= 1): checks first, and
// on the last move only checks.
bool MateSolver::matesIn(const Position& p, int k)
{
    if (!hasMaterial(p, p.whiteToMove))
        return false;
    Entry& e = entry(p);
    if (e.matesIn <= k)
        return true;
    if (e.matesNot >= k)
        return false;
    struct Child {
        Position after;
        Move move;
        int order;
    };
    std::vector<Child> children;
    for (const Move& m : legal(p)) {
        Position after = played(p, m);
        const bool check = inCheck(after, after.whiteToMove);
        if (k == 1 && !check)
            continue;
        const bool capture = p.board[m.to] != '.' && m.castling < 0;
        const int order = packed(m) == e.matingMove ? 0 : check ? 1 : capture || m.promotion ? 2 : 3;
        children.push_back({after, m, order});
    }
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.order < b.order; });
    for (const Child& c : children)
        if (matedIn(c.after, k - 1)) {
            e.matesIn = static_cast<std::int8_t>(k);
            e.matingMove = packed(c.move);
            return true;
        }
    e.matesNot = static_cast<std::int8_t>(k);
    return false;
}

// The side to move is mated now or within `k` moves of the other side
// (k >= 0), whatever it plays.
bool MateSolver::matedIn(const Position& p, int k)
{
    const bool check = inCheck(p, p.whiteToMove);
    if (k == 0 && !check)
        return false;
    Entry& e = entry(p);
    if (e.matedIn <= k)
        return true;
    if (e.matedNot >= k)
        return false;
    auto moves = legal(p);
    if (moves.empty() || k == 0) {
        if (moves.empty() && check)
            e.matedIn = 0;
        else
            e.matedNot = static_cast<std::int8_t>(moves.empty() ? 127 : 0); // stalemate: never mated
        return moves.empty() && check;
    }
    // The escape that held before first, then captures, then king moves.
    auto order = [&](const Move& m) {
        return packed(m) == e.escape ? 0 : p.board[m.to] != '.' ? 1 : lower(p.board[m.from]) == 'k' ? 2 : 3;
    };
    std::stable_sort(moves.begin(), moves.end(), [&](const Move& a, const Move& b) { return order(a) < order(b); });
    for (const Move& m : moves)
        if (!matesIn(played(p, m), k)) {
            e.matedNot = static_cast<std::int8_t>(k);
            e.escape = packed(m);
            return false;
        }
    e.matedIn = static_cast<std::int8_t>(k);
    return true;
}

bool matesWithin(const Position& position, int moves) { return *MateSolver().mates(position, moves); }

bool matedWithin(const Position& position, int moves) { return *MateSolver().mated(position, moves); }

int mateDistance(const Position& position, int maxMoves) { return *MateSolver().distance(position, maxMoves); }

int mateDistanceAfter(const Position& position, const std::string& move, int maxMoves)
{
    return *MateSolver().distanceAfter(position, move, maxMoves);
}

std::string positionKey(const Position& p)
{
    std::string key(p.board.begin(), p.board.end());
    key += p.whiteToMove ? 'w' : 'b';
    for (bool right : p.castle)
        key += right ? '1' : '0';
    return key + std::to_string(p.enPassant);
}

bool deadPosition(const Position& p)
{
    int pieces = 0, knights = 0;
    bool bishopOn[2] = {}; // on dark, on light squares
    for (int s = 0; s < 64; ++s) {
        const char kind = lower(p.board[s]);
        if (kind == '.' || kind == 'k')
            continue;
        if (kind == 'n')
            ++knights;
        else if (kind == 'b')
            bishopOn[(fileOf(s) + rankOf(s)) % 2] = true;
        else
            return false; // a pawn, rook or queen
        ++pieces;
    }
    return pieces <= 1 || (knights == 0 && !(bishopOn[0] && bishopOn[1]));
}

namespace {

// Which irreversible moves the game spends first: single pawn steps, then
// captures of pawns, then the rest (double steps, promotions, other captures).
int progressRank(const Position& p, const Move& m)
{
    const bool pawn = lower(p.board[m.from]) == 'p';
    const bool capture = p.board[m.to] != '.' || (pawn && m.to == p.enPassant);
    if (pawn && !capture && !m.promotion && std::abs(m.to - m.from) == 8)
        return 0;
    if (capture && (lower(p.board[m.to]) == 'p' || m.to == p.enPassant))
        return 1;
    return 2;
}

} // namespace

std::vector<std::string> longGame(int plies)
{
    // Quiet piece moves wander to positions not seen since the last pawn move
    // or capture; one of those comes every 96 plies, or where no quiet move
    // is left.
    constexpr int kWander = 96;
    Position p = startPosition();
    std::set<std::string> seen{positionKey(p)};
    std::uint32_t random = 20261217;
    std::vector<std::string> game;
    while (static_cast<int>(game.size()) < plies) {
        std::vector<Move> quiet, progress[3];
        for (const Move& m : legal(p)) {
            const Position next = played(p, m);
            if (inCheck(next, next.whiteToMove))
                continue;
            if (next.halfmoves == 0)
                progress[progressRank(p, m)].push_back(m);
            else if (!seen.count(positionKey(next)))
                quiet.push_back(m);
        }
        // The first choice that leaves the other side a move (no stalemate).
        std::optional<Move> chosen;
        auto choose = [&](std::vector<Move>& from) {
            while (!chosen && !from.empty()) {
                random = random * 1103515245u + 12345u;
                const std::size_t at = (random >> 16) % from.size();
                if (!legal(played(p, from[at])).empty())
                    chosen = from[at];
                else
                    from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
            }
        };
        if (p.halfmoves < kWander)
            choose(quiet);
        for (auto& moves : progress)
            choose(moves);
        if (!chosen)
            break;
        const Move m = *chosen;
        p = played(p, m);
        if (p.halfmoves == 0)
            seen.clear();
        seen.insert(positionKey(p));
        game.push_back(text(m));
    }
    return game;
}

} // namespace enginetest::chess
