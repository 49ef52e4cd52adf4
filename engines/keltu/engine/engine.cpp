#include "engine/engine.h"

#include <algorithm>
#include <cstring>

#include "engine/text.h"

namespace keltu {

GameRecord::GameRecord() {
    currentBoard.clearBoard();
    startBoard.clearBoard();
    currentBoard.setStartPosition();
    startBoard.setStartPosition();
    reserveFor(0);
    recordKeys(0);
}

void GameRecord::reserveFor(int ply) {
    const std::size_t keys = static_cast<std::size_t>(ply) + maxPly + 1;
    if (keyHistory1.size() < keys) {
        keyHistory1.resize(keys, 0);
        keyHistory2.resize(keys, 0);
    }
    const std::size_t entries = static_cast<std::size_t>(ply) + 1;
    if (gameMoves.size() < entries) gameMoves.resize(entries);
    if (scoreHistory.size() < entries) scoreHistory.resize(entries, noScore);
}

void GameRecord::recordKeys(int ply) {
    keyHistory1[ply] = currentBoard.hashKey[1];
    keyHistory2[ply] = currentBoard.hashKey[2];
}

Engine::Engine() : searchState(std::make_unique<SearchState>()) {
    searchState->opponentHuman = 1;
    bestMoveText = searchState->bestMoveText;
    ponderMoveText = searchState->ponderMoveText;
    book.uciMode = uciMode;
    bookPositions = book.positionCount;
    bookEnabled = 1;
    setDepth(0);
}

void Engine::setTimeControl(int moves, int time, int inc) {
    SearchState& s = *searchState;
    s.timeLeft = time;
    s.increment = inc;
    if (moves != 0) {
        s.sessionControl = 1;
        s.movesPerSession = moves;
    } else {
        s.sessionControl = 0;
    }
}

void Engine::setDepth(int n) {
    SearchState& s = *searchState;
    if (n == 0) {
        s.fixedDepth = 0;
        s.minDepth = 3;
        s.maxDepth = 52;
    } else if (n < 0) {
        s.fixedDepth = 1;
        s.minDepth = 2;
        s.maxDepth = 1;
    } else {
        n = std::min(n, 52);
        s.fixedDepth = 1;
        s.maxDepth = n;
        s.minDepth = n + 1;
    }
}

void Engine::setWeights(const int w[13]) { std::copy(w, w + 13, searchState->weights); }

int Engine::checkMoveText(std::string_view text, std::size_t offset) {
    const int from = squareFromText(text, offset);
    const int to = squareFromText(text, offset + 2);
    if (from < 1 || to < 1) return 0;
    Board& b = game.currentBoard;
    game.lastWasPromotion = b.isPromotion(from) ? 1 : 0;
    return b.isLegalMove(from, to);
}

void Engine::playMoveText(std::string_view text, std::size_t offset) {
    const int from = squareFromText(text, offset);
    int to = squareFromText(text, offset + 2);
    Board& b = game.currentBoard;
    if (b.isPromotion(from)) {
        const char letter = offset + 4 < text.size() ? text[offset + 4] : '\0';
        const int type = letter == 'b' ? BISHOP : letter == 'n' ? KNIGHT : letter == 'r' ? ROOK : QUEEN;
        const int k = fileOf[to] - fileOf[from] + 1;
        to = type + 8 * k;
    }
    b.makeMove(from, to);
    const int ply = ++game.plyCount;
    game.reserveFor(ply);
    game.recordKeys(ply);
    game.gameMoves[ply] = SquarePair{from, to};
}

int Engine::setPositionFen(std::string_view text, const char** refusal) {
    Board probe;
    probe.clearBoard();
    if (probe.setFromFen(text, 0, refusal) < 0) return -1;
    game.setUpFromFen = 1;
    game.plyCount = 0;
    game.startBoard.copyBoard(probe);
    game.currentBoard.copyBoard(game.startBoard);
    game.recordKeys(0);
    return game.currentBoard.side;
}

void Engine::undoPlies(int n) {
    if (game.plyCount < n) return;
    const int k = game.plyCount - n;
    Board& b = game.currentBoard;
    if (game.setUpFromFen) {
        b.copyBoard(game.startBoard);
    } else {
        b.clearBoard();
        b.setStartPosition();
    }
    game.recordKeys(0);
    for (int i = 1; i <= k; ++i) b.makeMove(game.gameMoves[i].from, game.gameMoves[i].to);
    game.plyCount = k;
}

int Engine::isRepetition() const {
    const int n = game.plyCount;
    if (n < 5) return 0;
    const Board& b = game.currentBoard;
    int count = 1;
    for (int i = n - 4; i >= 1; i -= 2) {
        if (game.keyHistory1[i] == b.hashKey[1] && game.keyHistory2[i] == b.hashKey[2] && ++count >= 3)
            return 1;
    }
    return 0;
}

void Engine::clearScoreHistory() {
    game.reserveFor(game.plyCount);
    std::fill(game.scoreHistory.begin(), game.scoreHistory.begin() + game.plyCount + 1, noScore);
}

void Engine::newGame() {
    game.setUpFromFen = 0;
    game.currentBoard.clearBoard();
    game.currentBoard.setStartPosition();
    game.plyCount = 0;
    game.recordKeys(0);
}

bool Engine::scoresSettled(int current) const {
    const int n = game.plyCount;
    if (game.currentBoard.halfmoveClock < 40 || current > 375) return false;
    int high = current, low = current;
    for (int i = n - 2; i >= 1 && i >= n - 70; i -= 2) {
        const int v = game.score(i);
        high = std::max(high, v);
        low = std::min(low, v);
        const int back = n - i;
        if ((back == 38 && high - low <= 25) || (back == 48 && high - low <= 50) ||
            (back == 58 && high - low <= 75) || (back == 68 && high - low <= 100))
            return true;
    }
    return false;
}

int Engine::shouldOfferDraw() const {
    const int n = game.plyCount;
    if (n <= 0 || searchState->opponentHuman) return 0;
    if (n >= 70) {
        bool allZero = true;
        for (int i = n; i >= n - 8 && i >= 1; i -= 2) allZero = allZero && game.score(i) == 0;
        if (allZero) return 1;
    }
    const int current = game.score(n);
    return current >= -20 && scoresSettled(current) ? 1 : 0;
}

int Engine::acceptsDraw() const {
    const int n = game.plyCount;
    if (n <= 0) return 0;
    const int current = game.score(n);
    if (current < -499) return 1;
    if (n >= 60 && current < -249) return 1;
    if (n >= 70) {
        bool allBelow = true;
        for (int i = n; i >= n - 8 && i >= 1; i -= 2) allBelow = allBelow && game.score(i) <= 0;
        if (allBelow) return 1;
    }
    return scoresSettled(current) ? 1 : 0;
}

void Engine::decideMove(int play) {
    SearchState& s = *searchState;
    resigns = givesMate = isMated = isDrawn = 0;
    s.ponderMoveText[0] = '\0';
    s.result = 0;
    bool fromBook = false;
    if (game.plyCount <= 32 && bookEnabled && !analyzeMode && !game.setUpFromFen) {
        Board& b = game.currentBoard;
        book.probe(b.hashKey[1], b.hashKey[2]);
        // A book move the position does not allow is dropped: the engine searches.
        if (book.foundFrom && b.isLegalMove(book.foundFrom, book.foundTo)) {
            int to = book.foundTo;
            if (b.isPromotion(book.foundFrom)) to = QUEEN + 8 * (fileOf[to] - fileOf[book.foundFrom] + 1);
            b.copyMoveText(book.foundFrom, to, s.bestMoveText);
            fromBook = true;
        }
    }
    if (!fromBook) think(s, game);
    if (s.resignNow) {
        s.resignNow = 0;
        resigns = 1;
    }
    if (s.result == -1) {
        isMated = 1;
        return;
    }
    if (s.result == 2) {
        isDrawn = 1;
        return;
    }
    if (s.result == 1) givesMate = 1;
    if (play && moveCommitted == 1) {
        playMoveText(s.bestMoveText, 0);
        game.scoreHistory[game.plyCount] = s.score;
    }
}

} // namespace keltu
