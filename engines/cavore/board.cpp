#include "board.h"

#include <cctype>
#include <cstring>

#include "engine_io.h"
#include "moves.h"
#include "tables.h"

namespace cavore {

const int pieceCode[12] = {WP, BP, WN, BN, WB, BB, WR, BR, WQ, BQ, WK, BK};
const char pieceLetters[13] = "PpNnBbRrQqKk";
const int pawnCodeOf[2] = {WP, BP};
const int pawnPush[2] = {16, -16};
const int rankFlip[2] = {0, 15};
const int promoPieceBits[4] = {16, 32, 64, 96};
const int toSquare256[64] = {
    68,  69,  70,  71,  72,  73,  74,  75,  84,  85,  86,  87,  88,  89,  90,  91,
    100, 101, 102, 103, 104, 105, 106, 107, 116, 117, 118, 119, 120, 121, 122, 123,
    132, 133, 134, 135, 136, 137, 138, 139, 148, 149, 150, 151, 152, 153, 154, 155,
    164, 165, 166, 167, 168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 187,
};
int castleMask[256];
std::uint64_t castleKey[16];
PstPair pst[12 * 64];
Board board;

void initCastleTables()
{
    for (int& m : castleMask) m = 15;
    castleMask[72] = 12;
    castleMask[75] = 14;
    castleMask[68] = 13;
    castleMask[184] = 3;
    castleMask[187] = 11;
    castleMask[180] = 7;
    for (int r = 0; r < 16; ++r) {
        castleKey[r] = 0;
        for (int bit = 0; bit < 4; ++bit)
            if (r & (1 << bit)) castleKey[r] ^= hashKeys[768 + bit];
    }
}

static std::uint64_t psKey(int code, int sq) { return hashKeys[typeIndex[code] * 64 + sq64Of(sq)]; }

void clearBoard(Board& b)
{
    for (int sq = 0; sq < 256; ++sq) b.square[sq] = onBoard(sq) ? 0 : Edge;
    b.side = b.castle = b.epSquare = b.fifty = 0;
}

// The pawn of the side not to move that has just stepped to `sq` XOR 16 has an
// enemy pawn beside it.
static bool epCapturable(const Board& b, int epSq)
{
    const int behind = epSq ^ 16;
    const int origin = b.side == White ? epSq + 16 : epSq - 16;  // where the double step began
    const int own = pawnCodeOf[b.side];
    return b.square[epSq] == 0 && b.square[origin] == 0 && b.square[behind] == pawnCodeOf[b.side ^ 1] &&
           (b.square[behind - 1] == own || b.square[behind + 1] == own);
}

// The reason a FEN is refused, with the index of the offending character.
static std::string refusal(const char* what, int pos)
{
    return std::string(what) + " (position=" + std::to_string(pos) + ")";
}

std::string ReadFEN(Board& b, const std::string& fen)
{
    clearBoard(b);
    const char* text = fen.c_str();
    int pos = 0;
    for (int row = 11; row >= 4; --row) {
        int col = 4;
        while (col <= 11) {
            const char ch = text[pos];
            if (ch >= '1' && ch <= '8') {
                col += ch - '0';
                if (col > 12) return refusal("SetupFEN(): bad file-number", pos);
                ++pos;
                continue;
            }
            const int code = ch ? codeOfLetter(ch) : 0;
            if (code == 0) return refusal("SetupFEN(): bad piecetype", pos);
            b.square[16 * row + col] = code;
            ++col;
            ++pos;
        }
        if (row > 4) {
            if (text[pos] != '/') return refusal("SetupFEN(): bad rownumber", pos);
            ++pos;
        }
    }
    if (text[pos] != ' ') return refusal("Error in SetupFEN(): which side to move?", pos);
    ++pos;
    if (text[pos] == 'w') b.side = White;
    else if (text[pos] == 'b') b.side = Black;
    else return refusal("SetupFEN(): bad FEN - which color to move?", pos);
    ++pos;
    if (text[pos] != 0) {
        if (text[pos] != ' ') return refusal("SetupFEN(): strange characters in the end", pos);
        ++pos;
        if (text[pos] == '-') {
            ++pos;
        } else {
            static const char letters[4] = {'K', 'Q', 'k', 'q'};
            static const int king[4] = {72, 72, 184, 184}, rook[4] = {75, 68, 187, 180};
            static const int kingCode[4] = {WK, WK, BK, BK}, rookCode[4] = {WR, WR, BR, BR};
            for (int i = 0; i < 4; ++i) {
                if (text[pos] != letters[i]) continue;
                if (b.square[king[i]] == kingCode[i] && b.square[rook[i]] == rookCode[i]) b.castle |= 1 << i;
                ++pos;
            }
        }
        if (text[pos] != ' ') return refusal("SetupFEN(): bad e.p. square", pos);
        ++pos;
        if (text[pos] == '-') {
            ++pos;
        } else {
            if (!isFileLetter(text[pos])) return refusal("SetupFEN(): bad e.p. square and no e.p.", pos);
            const int col = text[pos] - 93;
            ++pos;
            const char need = b.side == White ? '6' : '3';
            if (text[pos] != need)
                return refusal("SetupFEN(): bad bad e.p square - who made the last move?", pos);
            const int sq = (text[pos] - 45) * 16 | col;
            ++pos;
            if (epCapturable(b, sq)) b.epSquare = sq;
        }
        b.fifty = 0;
        if (text[pos] == ' ' && std::isdigit(static_cast<unsigned char>(text[pos + 1]))) {
            long value = 0;
            for (int i = pos + 1; std::isdigit(static_cast<unsigned char>(text[i])) && value <= 101; ++i)
                value = value * 10 + (text[i] - '0');
            // Beyond 100 the game is drawn anyway; the clamp keeps the history in bounds.
            b.fifty = static_cast<int>(value > 101 ? 101 : value);
        }
    }
    return InitPosition(b);
}

void SetupFEN(Board& b, const std::string& fen)
{
    const std::string refused = ReadFEN(b, fen);
    if (!refused.empty()) Fatal("%s\n", refused.c_str());
}

void computeKeys(const Board& b, std::uint64_t& hash, std::uint64_t& pawn, std::uint64_t& material)
{
    hash = pawn = material = 0;
    for (int sq = 0; sq < 256; ++sq) {
        const int code = b.square[sq];
        if (!onBoard(sq) || code == 0) continue;
        hash ^= psKey(code, sq);
        if (isPawnCode(code)) pawn ^= psKey(code, sq);
    }
    hash ^= castleKey[b.castle & 15];
    if (b.epSquare) hash ^= hashKeys[768 + colOf(b.epSquare)];
    if (b.side == Black) hash ^= hashKeys[SideKeyIndex];
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < b.typeCount[t]; ++k) material ^= hashKeys[t * 16 + k];
}

int sumPstMid(const Board& b)
{
    int sum = 0;
    for (int i = 0; i < 64; ++i) {
        const int code = b.square[toSquare256[i]];
        if (code) sum += pst[typeIndex[code] * 64 + i].mid;
    }
    return sum;
}

int sumPstEnd(const Board& b)
{
    int sum = 0;
    for (int i = 0; i < 64; ++i) {
        const int code = b.square[toSquare256[i]];
        if (code) sum += pst[typeIndex[code] * 64 + i].end;
    }
    return sum;
}

const char* InitPosition(Board& b)
{
    for (int& i : b.listIndex) i = -1;
    b.menCount = 0;
    for (int& c : b.typeCount) c = 0;
    for (int s = 0; s < 2; ++s) {
        int n = 0, kings = 0;
        for (int i = 0; i < 64; ++i) {
            const int sq = toSquare256[i];
            const int code = b.square[sq];
            if (code == 0) continue;
            if (code < 0 || code >= 256 || typeIndex[code] < 0) return "Error in InitPosition(): illegal piece";
            if (sideOf(code) != s || isPawnCode(code)) continue;
            if (n >= 16) return "InitPosition(): illegal piece";
            b.pieceList[s][n] = sq;
            b.listIndex[sq] = n++;
            ++b.menCount;
            ++b.typeCount[typeIndex[code]];
            if (code & KingBit) ++kings;
        }
        if (kings != 1) return "InitPosition(): illegal position - number of kings";
        b.pieceList[s][n] = 0;
        b.pieceCount[s] = n;
        // Stable insertion sort by kind, highest first.
        for (int i = 1; i < n; ++i) {
            const int sq = b.pieceList[s][i];
            const int kind = kindIndex[b.square[sq]];
            int j = i;
            while (j > 0 && kindIndex[b.square[b.pieceList[s][j - 1]]] < kind) {
                b.pieceList[s][j] = b.pieceList[s][j - 1];
                --j;
            }
            b.pieceList[s][j] = sq;
        }
        for (int i = 0; i < n; ++i) b.listIndex[b.pieceList[s][i]] = i;
        for (int& f : b.pawnFiles[s]) f = 0;
        int p = 0;
        for (int i = 0; i < 64; ++i) {
            const int sq = toSquare256[i];
            if (b.square[sq] != pawnCodeOf[s]) continue;
            if (p >= 8 || lastRank[sq]) return "InitPosition(): pawn on illegal square";
            b.pawnList[s][p] = sq;
            b.listIndex[sq] = p++;
            ++b.menCount;
            ++b.typeCount[typeIndex[pawnCodeOf[s]]];
            b.pawnFiles[s][colOf(sq)] |= 1 << ((rowOf(sq) ^ rankFlip[s]) - 4);
        }
        b.pawnList[s][p] = 0;
        b.pawnCount[s] = p;
        if (n + p > 16) return "InitPosition(): illegal position - too many pieces";
    }
    b.pstMid = sumPstMid(b);
    b.pstEnd = sumPstEnd(b);
    for (int i = 0; i < b.fifty; ++i) b.keyHistory[i] = 0;
    b.keyCount = b.fifty;
    computeKeys(b, b.hashKey, b.pawnKey, b.materialKey);
    if (isAttacked(b.side, b, b.pieceList[b.side ^ 1][0]))
        return "InitPosition(): illegal position - in check but not the side to move";
    return "";
}

void movePiece(Board& b, int from, int to, int code, bool updateKeys)
{
    const int s = sideOf(code);
    const int index = b.listIndex[from];
    b.square[from] = 0;
    b.listIndex[from] = -1;
    b.square[to] = code;
    b.listIndex[to] = index;
    if (isPawnCode(code)) {
        b.pawnList[s][index] = to;
        b.pawnFiles[s][colOf(from)] &= ~(1 << ((rowOf(from) ^ rankFlip[s]) - 4));
        b.pawnFiles[s][colOf(to)] |= 1 << ((rowOf(to) ^ rankFlip[s]) - 4);
    } else {
        b.pieceList[s][index] = to;
    }
    if (updateKeys) {
        const PstPair& a = pst[typeIndex[code] * 64 + sq64Of(from)];
        const PstPair& c = pst[typeIndex[code] * 64 + sq64Of(to)];
        b.pstMid += c.mid - a.mid;
        b.pstEnd += c.end - a.end;
        const std::uint64_t k = psKey(code, from) ^ psKey(code, to);
        b.hashKey ^= k;
        if (isPawnCode(code)) b.pawnKey ^= k;
    }
}

void addPiece(Board& b, int code, int pos, int sq, bool updateKeys)
{
    const int s = sideOf(code);
    const bool pawn = isPawnCode(code);
    int* list = pawn ? b.pawnList[s] : b.pieceList[s];
    int& count = pawn ? b.pawnCount[s] : b.pieceCount[s];
    for (int i = count; i > pos; --i) {
        list[i] = list[i - 1];
        b.listIndex[list[i]] = i;
    }
    list[pos] = sq;
    b.square[sq] = code;
    b.listIndex[sq] = pos;
    ++count;
    list[count] = 0;
    ++b.menCount;
    const int t = typeIndex[code];
    ++b.typeCount[t];
    if (pawn) b.pawnFiles[s][colOf(sq)] |= 1 << ((rowOf(sq) ^ rankFlip[s]) - 4);
    if (updateKeys) {
        b.pstMid += pst[t * 64 + sq64Of(sq)].mid;
        b.pstEnd += pst[t * 64 + sq64Of(sq)].end;
        b.hashKey ^= psKey(code, sq);
        if (pawn) b.pawnKey ^= psKey(code, sq);
        b.materialKey ^= hashKeys[t * 16 + b.typeCount[t] - 1];
    }
}

void removePiece(Board& b, int sq, int code, bool updateKeys)
{
    const int s = sideOf(code);
    const bool pawn = isPawnCode(code);
    int* list = pawn ? b.pawnList[s] : b.pieceList[s];
    int& count = pawn ? b.pawnCount[s] : b.pieceCount[s];
    const int pos = b.listIndex[sq];
    for (int i = pos; i < count - 1; ++i) {
        list[i] = list[i + 1];
        b.listIndex[list[i]] = i;
    }
    --count;
    list[count] = 0;
    b.square[sq] = 0;
    b.listIndex[sq] = -1;
    --b.menCount;
    const int t = typeIndex[code];
    --b.typeCount[t];
    if (pawn) b.pawnFiles[s][colOf(sq)] &= ~(1 << ((rowOf(sq) ^ rankFlip[s]) - 4));
    if (updateKeys) {
        b.pstMid -= pst[t * 64 + sq64Of(sq)].mid;
        b.pstEnd -= pst[t * 64 + sq64Of(sq)].end;
        b.hashKey ^= psKey(code, sq);
        if (pawn) b.pawnKey ^= psKey(code, sq);
        b.materialKey ^= hashKeys[t * 16 + b.typeCount[t]];
    }
}

// Keeps the key history in bounds in a very long game: only the keys since the
// last capture or pawn move (and a margin for the search) matter.
static void rebaseHistory(Board& b)
{
    const int keep = 1024;
    const int shift = b.keyCount - keep;
    std::memmove(b.keyHistory, b.keyHistory + shift, keep * sizeof(std::uint64_t));
    b.keyCount = keep;
}

void makeMove(Board& b, Move m, UndoInfo& u)
{
    u.captured = false;
    u.side = b.side;
    u.castle = b.castle;
    u.epSquare = b.epSquare;
    u.fifty = b.fifty;
    u.pstMid = b.pstMid;
    u.pstEnd = b.pstEnd;
    u.hashKey = b.hashKey;
    u.pawnKey = b.pawnKey;
    u.materialKey = b.materialKey;
    const int from = moveFrom(m), to = moveTo(m);
    const int code = b.square[from];
    b.fifty = isPawnCode(code) ? 0 : b.fifty + 1;
    if (b.keyCount >= KeyHistorySize) rebaseHistory(b);
    b.keyHistory[b.keyCount++] = b.hashKey;
    b.hashKey ^= hashKeys[SideKeyIndex];
    b.side ^= 1;
    const int newCastle = b.castle & castleMask[from] & castleMask[to];
    b.hashKey ^= castleKey[b.castle ^ newCastle];
    b.castle = newCastle;
    if (b.epSquare) {
        b.hashKey ^= hashKeys[768 + colOf(b.epSquare)];
        b.epSquare = 0;
    }
    if (isPawnCode(code) && (to - from == 32 || to - from == -32)) {
        const int enemy = pawnCodeOf[b.side];
        if (b.square[to - 1] == enemy || b.square[to + 1] == enemy) {
            b.epSquare = (from + to) / 2;
            b.hashKey ^= hashKeys[768 + colOf(to)];
        }
    }
    const int kind = moveKind(m);
    const int capSq = kind == KindEnPassant ? to ^ 16 : to;
    if (b.square[capSq] != 0) {
        u.captured = true;
        u.captureSquare = capSq;
        u.capturedPiece = b.square[capSq];
        u.capturedIndex = b.listIndex[capSq];
        removePiece(b, capSq, u.capturedPiece, true);
        b.fifty = 0;
    }
    if (kind == KindPromotion) {
        const int s = sideOf(code);
        u.promoIndex = b.listIndex[from];
        removePiece(b, from, code, true);
        const int newCode = promoPieceBits[movePromo(m)] | (rowOf(to) == 11 ? WhiteBit : BlackBit);
        int pos = b.pieceCount[s];
        while (pos > 0 && b.square[b.pieceList[s][pos - 1]] < newCode) --pos;
        addPiece(b, newCode, pos, to, true);
    } else {
        movePiece(b, from, to, code, true);
    }
    if (kind == KindCastle) {
        const int rookCode = (sideOf(code) + 1) | RookBit;
        if (to == from + 2) movePiece(b, to + 1, to - 1, rookCode, true);
        else movePiece(b, to - 2, to + 1, rookCode, true);
    }
}

void unmakeMove(Board& b, Move m, const UndoInfo& u)
{
    const int from = moveFrom(m), to = moveTo(m);
    const int kind = moveKind(m);
    const int code = b.square[to];
    if (kind == KindCastle) {
        const int rookCode = (sideOf(code) + 1) | RookBit;
        if (to == from + 2) movePiece(b, to - 1, to + 1, rookCode, false);
        else movePiece(b, to + 1, to - 2, rookCode, false);
    }
    if (kind == KindPromotion) {
        const int s = sideOf(code);
        removePiece(b, to, code, false);
        addPiece(b, pawnCodeOf[s], u.promoIndex, from, false);
    } else {
        movePiece(b, to, from, code, false);
    }
    if (u.captured) addPiece(b, u.capturedPiece, u.capturedIndex, u.captureSquare, false);
    b.side = u.side;
    b.castle = u.castle;
    b.epSquare = u.epSquare;
    b.fifty = u.fifty;
    b.pstMid = u.pstMid;
    b.pstEnd = u.pstEnd;
    b.hashKey = u.hashKey;
    b.pawnKey = u.pawnKey;
    b.materialKey = u.materialKey;
    --b.keyCount;
}

void makeNullMove(Board& b, UndoInfo& u)
{
    u.side = b.side;
    u.epSquare = b.epSquare;
    u.fifty = b.fifty;
    u.hashKey = b.hashKey;
    if (b.keyCount >= KeyHistorySize) rebaseHistory(b);
    b.keyHistory[b.keyCount++] = b.hashKey;
    b.hashKey ^= hashKeys[SideKeyIndex];
    b.side ^= 1;
    if (b.epSquare) {
        b.hashKey ^= hashKeys[768 + colOf(b.epSquare)];
        b.epSquare = 0;
    }
    b.fifty = 0;
}

void unmakeNullMove(Board& b, const UndoInfo& u)
{
    b.side = u.side;
    b.epSquare = u.epSquare;
    b.fifty = u.fifty;
    b.hashKey = u.hashKey;
    --b.keyCount;
}

bool isDraw(const Board& b, bool needTwo)
{
    if (b.fifty > 100) return true;
    if (b.fifty == 100) return !isCheckmated(b);
    const int wanted = needTwo ? 2 : 1;
    if (b.fifty < 4) return false;
    int found = 0;
    for (int i = 4; i <= b.fifty && i <= b.keyCount; i += 2) {
        if (b.keyHistory[b.keyCount - i] == b.hashKey && ++found >= wanted) return true;
    }
    return false;
}

static const char* const boardRule = "\n   +---+---+---+---+---+---+---+---+\n";

void printBoard(const Board& b, std::FILE* out)
{
    std::string text = boardRule;
    for (int rank = 8; rank >= 1; --rank) {
        text += " " + std::to_string(rank) + " |";
        for (int file = 0; file < 8; ++file) {
            const int code = b.square[16 * (rank + 3) + file + 4];
            text += " ";
            text += code ? pieceLetters[typeIndex[code]] : ' ';
            text += " |";
        }
        text += boardRule;
    }
    text += "     A   B   C   D   E   F   G   H\n\n";
    WriteOut(text, out);
}

void printBoardAndLists(const Board& b, std::FILE* out)
{
    printBoard(b, out);
    std::string text;
    for (int s = 0; s < 2; ++s) {
        int previous = -1;
        for (const int* p = b.pieceList[s]; *p; ++p) {
            const int code = b.square[*p];
            if (code != previous) {
                text += "\n";
                text += pieceLetters[typeIndex[code]];
                text += " at " + squareName(*p);
            } else {
                text += " " + squareName(*p);
            }
            previous = code;
        }
        for (const int* p = b.pawnList[s]; *p; ++p) {
            if (p == b.pawnList[s]) {
                text += "\n";
                text += s == White ? 'P' : 'p';
                text += " at " + squareName(*p);
            } else {
                text += " " + squareName(*p);
            }
        }
    }
    text += "\n";
    WriteOut(text, out);
}

void writeEpd(const Board& b, std::string& out, const char* id, const char* bm, const char* am, const char* pv,
              const char* ce, const char* other)
{
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = b.square[16 * (rank + 3) + file + 4];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += pieceLetters[typeIndex[code]];
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (rank > 1) out += '/';
    }
    out += b.side == White ? " w" : " b";
    if ((b.castle & 15) == 0) {
        out += " -";
    } else {
        out += ' ';
        if (b.castle & 1) out += 'K';
        if (b.castle & 2) out += 'Q';
        if (b.castle & 4) out += 'k';
        if (b.castle & 8) out += 'q';
    }
    out += ' ';
    out += b.epSquare ? squareName(b.epSquare) : "-";
    bool first = true;
    auto op = [&](const char* name, const char* value, const char* end) {
        if (!value) return;
        if (first) out += ' ';
        first = false;
        out += name;
        out += value;
        out += end;
    };
    op("bm ", bm, "; ");
    op("am ", am, "; ");
    op("ce ", ce, "; ");
    op("pv ", pv, "; ");
    op("", other, "; ");
    op("id ", id, ";");
}

void printEpd(const Board& b)
{
    std::string text;
    const std::string id = "c" + std::to_string(millisecondsSinceStart());
    writeEpd(b, text, id.c_str());
    WriteOut(text + "\n");
}

namespace {

struct FenFields {
    std::string ranks[8];
    std::string side, castle, ep, rest;
};

FenFields splitFen(const std::string& text)
{
    FenFields f;
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos) pos = text.size();
    const std::size_t boardEnd = std::min(text.find(' ', pos), text.size());
    const std::string boardText = text.substr(pos, boardEnd - pos);
    int r = 0;
    for (char ch : boardText) {
        if (ch == '/') {
            if (r < 7) ++r;
        } else {
            f.ranks[r] += ch;
        }
    }
    auto word = [&](std::size_t& at) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string w = text.substr(at, end - at);
        at = end;
        return w;
    };
    std::size_t at = boardEnd;
    f.side = word(at);
    f.castle = word(at);
    f.ep = word(at);
    while (at < text.size() && text[at] == ' ') ++at;
    f.rest = text.substr(at);
    return f;
}

std::string joinFen(const FenFields& f, const std::string ranks[8])
{
    std::string out;
    for (int r = 0; r < 8; ++r) {
        out += ranks[r];
        if (r < 7) out += '/';
    }
    out += " " + f.side + " " + f.castle + " " + f.ep;
    if (!f.rest.empty()) out += " " + f.rest;
    return out;
}

char swapCase(char ch)
{
    if (std::isupper(static_cast<unsigned char>(ch))) return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (std::islower(static_cast<unsigned char>(ch))) return static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return ch;
}

} // namespace

std::string mirrorRanksText(const std::string& text)
{
    FenFields f = splitFen(text);
    std::string ranks[8];
    for (int r = 0; r < 8; ++r) {
        for (char ch : f.ranks[7 - r]) ranks[r] += swapCase(ch);
    }
    if (f.side == "w") f.side = "b";
    else if (f.side == "b") f.side = "w";
    if (f.castle != "-") {
        std::string upper, lower;
        for (char ch : f.castle) {
            const char c = swapCase(ch);
            (std::isupper(static_cast<unsigned char>(c)) ? upper : lower) += c;
        }
        f.castle = upper + lower;
    }
    if (f.ep.size() == 2 && isRankDigit(f.ep[1])) f.ep[1] = "87654321"[f.ep[1] - '1'];
    return joinFen(f, ranks);
}

std::string mirrorFilesText(const std::string& text)
{
    FenFields f = splitFen(text);
    std::string ranks[8];
    for (int r = 0; r < 8; ++r) ranks[r] = std::string(f.ranks[r].rbegin(), f.ranks[r].rend());
    f.castle = "-";
    if (f.ep.size() == 2 && isFileLetter(f.ep[0])) f.ep[0] = "hgfedcba"[f.ep[0] - 'a'];
    return joinFen(f, ranks);
}

void mirrorBoardRanks(Board& b)
{
    std::string text;
    writeEpd(b, text, nullptr);
    SetupFEN(b, mirrorRanksText(text));
}

void mirrorBoardFiles(Board& b)
{
    std::string text;
    writeEpd(b, text, nullptr);
    SetupFEN(b, mirrorFilesText(text));
}

} // namespace cavore
