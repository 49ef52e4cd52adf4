#pragma once
// PGN reader: a lexical scanner with line and column, the tag section and
// the main-line moves with their annotation glyphs.

#include <cstdio>
#include <string>

namespace cavore {

enum PgnToken : int {
    TokenSymbol = 260, TokenString = 261, TokenInteger = 262, TokenGlyph = 263, TokenResult = 264, TokenEof = 280,
};

struct PgnReader {
    std::FILE* file = nullptr;
    int currentChar = -1;
    int line = 1, column = 0;
    bool reuseChar = false;
    bool firstRead = true;
    int tokenType = -1;
    std::string tokenText = "?";
    int tokenLine = -1, tokenColumn = -1;
    bool reuseToken = false;
    std::string resultTag = "?";
    std::string fenTag = "?";
    int moveLine = -1, moveColumn = -1;
};

void pgn_open(PgnReader& r, const std::string& fileName);
bool readGameHeader(PgnReader& r);
bool nextPgnMove(PgnReader& r, std::string& moveText, std::string& glyphText, std::size_t maxLength);
int next_token(PgnReader& r);

} // namespace cavore
