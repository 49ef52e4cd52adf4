#include "pgn.h"

#include <cerrno>
#include <cstring>

#include "engine_io.h"

namespace cavore {

namespace {

const char* const symbolStart = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char* const symbolChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+#=:-/";

int readChar(PgnReader& r)
{
    if (r.reuseChar) {
        r.reuseChar = false;
        return r.currentChar;
    }
    if (r.firstRead) {
        r.firstRead = false;
    } else if (r.currentChar == '\n') {
        ++r.line;
        r.column = 0;
    } else if (r.currentChar == '\t') {
        r.column = (r.column / 8 + 1) * 8;
    } else if (r.currentChar != TokenEof) {
        ++r.column;
    }
    const int c = std::fgetc(r.file);
    if (c == EOF) {
        if (std::ferror(r.file)) Fatal("fgetc() error: %s\n", std::strerror(errno));
        r.currentChar = TokenEof;
    } else {
        r.currentChar = c;
    }
    return r.currentChar;
}

bool inSet(int c, const char* set) { return c > 0 && c < 256 && std::strchr(set, c) != nullptr; }
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void skipBlanksAndComments(PgnReader& r)
{
    for (;;) {
        int c = readChar(r);
        if (isBlank(c)) continue;
        if (c == ';' || (c == '%' && r.column == 0)) {
            while ((c = readChar(r)) != '\n') {
                if (c == TokenEof) Fatal("unexpected EOF in PGN file at line %d, pos %d\n", r.line, r.column);
            }
            continue;
        }
        if (c == '{') {
            while ((c = readChar(r)) != '}') {
                if (c == TokenEof) Fatal("unexpected EOF in PGN file at line %d, pos %d\n", r.line, r.column);
            }
            continue;
        }
        r.reuseChar = true;
        return;
    }
}

} // namespace

void pgn_open(PgnReader& r, const std::string& fileName)
{
    r.file = std::fopen(fileName.c_str(), "r");
    if (!r.file) Fatal("pgn_open(): can't open file '%s': %s\n", fileName.c_str(), std::strerror(errno));
    r.currentChar = -1;
    r.tokenType = -1;
    r.tokenLine = r.tokenColumn = r.moveLine = r.moveColumn = -1;
    r.line = 1;
    r.column = 0;
    r.reuseChar = false;
    r.firstRead = true;
    r.reuseToken = false;
    r.tokenText = r.resultTag = r.fenTag = "?";
}

int next_token(PgnReader& r)
{
    if (r.reuseToken) {
        r.reuseToken = false;
        return r.tokenType;
    }
    skipBlanksAndComments(r);
    int c = readChar(r);
    r.tokenLine = r.line;
    r.tokenColumn = r.column;
    r.tokenText.clear();
    if (c == TokenEof) {
        r.tokenType = TokenEof;
    } else if (inSet(c, ".[]()<>")) {
        r.tokenType = c;
        r.tokenText = std::string(1, static_cast<char>(c));
    } else if (c == '*') {
        r.tokenType = TokenResult;
        r.tokenText = "*";
    } else if (c == '!' || c == '?') {
        const int n = readChar(r);
        r.tokenType = TokenGlyph;
        if (c == '!') r.tokenText = n == '!' ? "!!" : n == '?' ? "5" : "!";
        else r.tokenText = n == '?' ? "??" : n == '!' ? "6" : "?";
        if (r.tokenText.size() == 1 && (r.tokenText == "!" || r.tokenText == "?")) r.reuseChar = true;
    } else if (c == '"') {
        r.tokenType = TokenString;
        for (;;) {
            c = readChar(r);
            if (c == TokenEof) Fatal("unexpected EOF in PGN file at line %d, pos %d\n", r.line, r.column);
            if (c == '"') break;
            if (c == '\\') {
                const int n = readChar(r);
                if (n == TokenEof) Fatal("unexpected EOF in PGN file at line %d, pos %d\n", r.line, r.column);
                if (n != '"' && n != '\\') r.tokenText += '\\';
                c = n;
            }
            if (r.tokenText.size() >= 255) Fatal("PGN file error, string too long in line %d, pos %d\n", r.line, r.column);
            r.tokenText += static_cast<char>(c);
        }
    } else if (c == '$') {
        r.tokenType = TokenGlyph;
        for (;;) {
            c = readChar(r);
            if (c < '0' || c > '9') break;
            if (r.tokenText.size() >= 3) Fatal("unexpected long NAG, line %d, pos %d\n", r.line, r.column);
            r.tokenText += static_cast<char>(c);
        }
        if (r.tokenText.empty()) Fatal("unexpected NAG, line %d, pos %d\n", r.line, r.column);
        r.reuseChar = true;
    } else if (inSet(c, symbolStart)) {
        bool digits = true;
        while (inSet(c, symbolChars)) {
            if (r.tokenText.size() >= 255) Fatal("error in pgn file in line %d, pos %d\n", r.line, r.column);
            if (c < '0' || c > '9') digits = false;
            r.tokenText += static_cast<char>(c);
            c = readChar(r);
        }
        r.reuseChar = true;
        r.tokenType = digits ? TokenInteger : TokenSymbol;
        if (r.tokenText == "1-0" || r.tokenText == "0-1" || r.tokenText == "1/2-1/2") r.tokenType = TokenResult;
    } else {
        r.tokenType = -1;
        Fatal("next_token(): lexical error at line %d, pos %d\n", r.line, r.column);
    }
    return r.tokenType;
}

bool readGameHeader(PgnReader& r)
{
    r.resultTag = "*";
    r.fenTag.clear();
    while (next_token(r) == '[') {
        if (next_token(r) != TokenSymbol) Fatal("Pgn string error in line %d, pos %d\n", r.tokenLine, r.tokenColumn);
        const std::string name = r.tokenText;
        if (next_token(r) != TokenString) Fatal("Pgn string error in line %d, pos %d\n", r.tokenLine, r.tokenColumn);
        const std::string value = r.tokenText;
        if (next_token(r) != ']') Fatal("Pgn string error in line %d, pos %d\n", r.tokenLine, r.tokenColumn);
        if (name == "Result") r.resultTag = value;
        if (name == "FEN") r.fenTag = value;
    }
    r.reuseToken = true;
    return r.tokenType != TokenEof;
}

bool nextPgnMove(PgnReader& r, std::string& moveText, std::string& glyphText, std::size_t maxLength)
{
    r.moveLine = r.moveColumn = -1;
    int depth = 0;
    for (;;) {
        int t = next_token(r);
        if (t == '(') {
            ++depth;
            continue;
        }
        if (t == ')') {
            if (depth == 0) Fatal("strange moves at line %d, pos %d\n", r.tokenLine, r.tokenColumn);
            --depth;
            continue;
        }
        if (t == TokenResult) {
            if (depth > 0) Fatal("strange result at line %d, position %d\n", r.tokenLine, r.tokenColumn);
            return false;
        }
        if (t == '[' || t == TokenEof) {
            if (depth > 0 && t == '[') Fatal("strange character '[' at line %d, position %d\n", r.tokenLine, r.tokenColumn);
            r.reuseToken = true;
            return false;
        }
        if (t == TokenInteger) {
            while ((t = next_token(r)) == '.') {
            }
            r.reuseToken = true;
            continue;
        }
        if (t != TokenSymbol) Fatal("not a move at line %d, pos %d\n", r.tokenLine, r.tokenColumn);
        if (depth == 0) {
            if (r.tokenText.size() >= maxLength)
                Fatal("error in pgn, too long move at line %d, pos %d\n", r.tokenLine, r.tokenColumn);
            moveText = r.tokenText;
            r.moveLine = r.tokenLine;
            r.moveColumn = r.tokenColumn;
        }
        if (next_token(r) == TokenGlyph) {
            glyphText = r.tokenText;
            while (next_token(r) == TokenGlyph) {
            }
        }
        r.reuseToken = true;
        if (depth == 0) return true;
    }
}

} // namespace cavore
