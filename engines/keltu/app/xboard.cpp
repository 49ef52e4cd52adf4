#include "app/xboard.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/chess_server.h"
#include "engine/input.h"
#include "eval/evaluate.h"
#include "engine/text.h"
#include "platform/console.h"
#include "platform/input.h"

namespace keltu {

int styleWeights[13] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
int depthFromStyle = 0;
int opponentFromStyle = 0;
int engineSide = 0;

namespace {

constexpr const char* version = "1.62";

// A style-file number outside lo..hi is named in a comment line (XBoard
// ignores it) and replaced by `replacement`, or dropped when there is none.
std::optional<int> inRange(const char* what, int v, int lo, int hi, std::optional<int> replacement) {
    if (v >= lo && v <= hi) return v;
    std::printf("# style file: %s %d is out of range %d..%d, ", what, v, lo, hi);
    if (replacement) std::printf("%d taken\n", *replacement);
    else std::printf("left unset\n");
    platform::flushOutput();
    return replacement;
}

int nearest(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

void applyFirstSection(Engine& engine, int k, int v) {
    switch (k) {
    case 1: engine.setHashMegabytes(*inRange("hash size", v, 1, 10000, nearest(v, 1, 10000))); break;
    case 2: engine.setBookEnabled(v != 0 ? 1 : 0); break;
    case 4:
        // Beyond 125 pawns either way the threshold lies outside every score.
        engine.setResignPawns(*inRange("resign threshold", v, -125, 125, nearest(v, -125, 125)));
        break;
    case 5:
        if (v != 0) {
            engine.setDepth(*inRange("fixed depth", v, -1, 52, nearest(v, -1, 52)));
            depthFromStyle = 1;
        }
        break;
    case 6:
        if (const auto o = inRange("opponent", v, 0, 1, std::nullopt)) {
            engine.setOpponentHuman(*o == 0 ? 1 : 0);
            opponentFromStyle = 1;
        }
        break;
    case 7:
        if (const auto n = inRange("notation", v, 0, 2, std::nullopt)) engine.setNotation(*n);
        break;
    default: break;
    }
}

// The index just past the number that parseNumber reads at `pos`.
std::size_t numberEnd(std::string_view text, std::size_t pos) {
    if (pos < text.size() && digitValue(text[pos]) < 0) ++pos;
    while (pos < text.size() && digitValue(text[pos]) >= 0) ++pos;
    return pos;
}

std::optional<int> numberAt(std::string_view line, std::size_t pos) {
    if (pos >= line.size()) return std::nullopt;
    return parseNumber(line, pos);
}

const char* const helpLines[] = {
    "?         - stop search and move",
    "analyze   - start analysis mode",
    "computer  - opponent is a computer (reset to the default 'human' at every 'new')",
    "evale     - dumps evaluation information",
    "exit      - leave analyze mode",
    "force     - set the engine to play neither color",
    "go        - leave force mode and set the engine to play",
    "human     - opponent is human (default)",
    "level <MPS> <BASE> <INC> - moves per t.c.(0 if n/a), then min. base, then sec. increment",
    "new       - set the board to the standard starting position.",
    "nopost    - turn off thinking output",
    "playother - leave force mode and set the engine to the color that is not on move",
    "post      - turn on thinking output",
    "quit      - exit",
    "remove    - retract a move",
    "reset     - clear hash tables",
    "sd <N>    - set depth in plies",
    "setboard <FEN> - set up board position",
    "time <N>  - set engine clock(remaining time, in centiseconds)",
    "undo      - back up one half-move in force mode.",
};

void dumpEvaluation(Engine& engine) {
    Board& b = engine.game.currentBoard;
    SearchState& s = *engine.searchState;
    std::printf("telluser **%d,%d**", static_cast<int>(b.hashKey[1]), static_cast<int>(b.hashKey[2]));
    selectEvalSlots(s, b);
    s.evalCacheSlot->key1 = 0xFFFFFFFFu;
    s.pawnCacheSlot->key = 0xFFFFFFFFu;
    const int material = b.material[WHITE] - b.material[BLACK];
    std::printf(" ******material(blanco-negro):%d", material);
    int bonus[2];
    for (int colour : {WHITE, BLACK}) {
        EvalTerms t;
        bonus[colour] = evaluateSide(s, b, colour, &t);
        std::printf(" *****bonus_%s=*pp=%d,patc=%d,ppas=%d,ptorm=%d,pc=%d,pa=%d,pt=%d,pd=%d,pr=%d "
                    "*ataque=%d,choques=%d,clavadas=%d,rinconesFeos=%d,otros=%d",
                    colour == WHITE ? "blancas" : "negras", t.pp, t.patc, t.ppas, t.ptorm, t.pc, t.pa, t.pt,
                    t.pd, t.pr, t.ataque, t.choques, t.clavadas, t.rinconesFeos, t.otros);
    }
    std::printf(" *****evaluacion_total(blanco-negro)=%d******\n", material + bonus[WHITE] - bonus[BLACK]);
    platform::flushOutput();
}

void say(const char* text) {
    std::fputs(text, stdout);
    platform::flushOutput();
}

} // namespace

void applyStyleText(Engine& engine, std::string_view text, int weights[13]) {
    const std::size_t star = text.find('*');
    text = text.substr(0, std::min<std::size_t>(star == std::string_view::npos ? text.size() : star, 2000));
    const std::size_t dash = text.find('-');
    int first = 0, second = 0;
    for (std::size_t i = text.find('='); i != std::string_view::npos; i = text.find('=', i + 1)) {
        const std::optional<std::int32_t> value = parseNumber(text, i + 1);
        const int v = value.value_or(0);
        if (dash == std::string_view::npos || i < dash) {
            if (++first <= 7) applyFirstSection(engine, first, v);
        } else {
            if (second == 13) break;
            const std::string what = "weight ET" + std::string(second < 9 ? "0" : "") + std::to_string(second + 1);
            weights[second] = *inRange(what.c_str(), v, 0, 100, nearest(v, 0, 100));
            ++second;
        }
    }
}

void readStyleFile(Engine& engine, int weights[13]) {
    for (const char* name : {"estilo.ini", "style.ini"}) {
        std::ifstream in(name, std::ios::binary);
        if (!in) continue;
        std::string text(2000, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        applyStyleText(engine, text, weights);
        return;
    }
}

void applyLevel(Engine& engine, std::string_view line) {
    const std::optional<int> mps = numberAt(line, 6);
    if (!mps) return;
    const std::size_t afterMps = numberEnd(line, 6);
    const std::optional<int> base = numberAt(line, afterMps);
    int inc = 0;
    const int moves = std::max(*mps, 0);
    if (moves == 0 && base) {
        // Skip the base and its ":ss" part.
        std::size_t pos = numberEnd(line, afterMps);
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        inc = numberAt(line, pos).value_or(0);
    }
    engine.setTimeControl(moves, base.value_or(0) * 6000, inc * 100);
}

void runXboard() {
    platform::InputReader& input = platform::InputReader::standardInput();
    say("feature done=0\n");
    Engine engine;
    readStyleFile(engine, styleWeights);
    engine.setWeights(styleWeights);
    std::printf("Hashtable: %d MB.\n", engine.hashMegabytes());
    std::printf("%d positions in book.\n", engine.bookPositions);
    platform::flushOutput();
    static ChessServerData* server = nullptr;
    ChessServerData serverData;
    server = &serverData;
    int side = 0, goNow = 0;
    // The last setboard was refused: nothing is searched or played on the game
    // kept until "new" or a setboard that is taken.
    bool boardRefused = false;
    int& force = forceMode;
    force = 0;
    // "force" and "result" while an analysis runs are carried out as when idle.
    carryOutIdleCommand = [] {
        if (commandWord == "force") forceMode = 1;
        else if (commandWord == "result" && opponentNamed) server->result(inputLine, engineSide);
    };
    auto answerHeldPings = [] {
        for (int n : heldPings) std::printf("pong %d\n", n);
        heldPings.clear();
        platform::flushOutput();
    };
    const std::string& line = inputLine;
    const std::string& word = commandWord;

    for (;;) {
        if (analyzeMode && !boardRefused) {
            goNow = 1;
            moveCommitted = 0;
        } else if (commandPending) {
            commandPending = 0;
        } else {
            std::optional<std::string> next = input.readLine();
            if (!next) break;
            takeLine(std::move(*next));
            if (word.empty()) continue;
            // Analysis of a refused board: the loop reads the lines, and those
            // that would restart the analysis reach the engine move, which
            // searches nothing.
            if (analyzeMode) goNow = 1;
        }

        if (word == "help") {
            for (const char* h : helpLines) std::printf("%s\n", h);
            platform::flushOutput();
            continue;
        }
        if (word == "fritz" || word == "?" || word == "otim") continue;
        if (word == "fnotes") {
            serverData.greet();
            continue;
        }
        if (word == "result") {
            if (opponentNamed) serverData.result(line, engineSide);
            continue;
        }
        if (word == "reset") {
            engine.clearHash();
            continue;
        }
        if (word == "protover") {
            if (numberAt(line, 9).value_or(0) >= 2) {
                std::printf("feature setboard=1\nfeature analyze=1\nfeature ping=1\nfeature playother=1\n"
                            "feature colors=0\nfeature myname=\"Keltu %s\"\nfeature done=1\n",
                            version);
                platform::flushOutput();
            }
            continue;
        }
        bool fallThrough = false;
        if (word == "new") {
            engine.newGame();
            boardRefused = false;
            side = 0;
            if (!opponentFromStyle) engine.setOpponentHuman(1);
            if (analyzeMode) {
                fallThrough = true;
            } else {
                if (!depthFromStyle) engine.setDepth(0);
                force = 0;
                goNow = 0;
                continue;
            }
        } else if (word == "quit") {
            break;
        } else if (word == "analyze") {
            analyzeMode = 1;
            if (!opponentFromStyle) engine.setOpponentHuman(0);
            goNow = 1;
            moveCommitted = 0;
            fallThrough = true;
        } else if (word == "exit") {
            engine.clearScoreHistory();
            analyzeMode = 0;
            if (!opponentFromStyle) engine.setOpponentHuman(1);
            goNow = 0;
            continue;
        } else if (word == "draw") {
            if (engine.acceptsDraw()) say("offer draw\n");
            continue;
        } else if (word == "name") {
            opponentNamed = 1;
            serverData.setOpponentName(line, 5);
            serverData.sayName();
            continue;
        } else if (word == "computer") {
            if (!opponentFromStyle) engine.setOpponentHuman(0);
            continue;
        } else if (word == "evale") {
            dumpEvaluation(engine);
            continue;
        } else if (word == "force") {
            force = 1;
            continue;
        } else if (word == "go") {
            engine.clearScoreHistory();
            force = 0;
            goNow = 1;
            fallThrough = true;
        } else if (word == "playother") {
            engine.clearScoreHistory();
            force = 0;
            continue;
        } else if (word == "sd") {
            if (const auto n = numberAt(line, 3)) engine.setDepth(*n);
            continue;
        } else if (word == "level") {
            applyLevel(engine, line);
            continue;
        } else if (word == "time") {
            if (const auto n = numberAt(line, 5)) engine.setTimeLeft(*n);
            continue;
        } else if (word == "post" || word == "nopost") {
            engine.setPost(word == "post" ? 1 : 0);
            continue;
        } else if (word == "undo") {
            const int before = engine.game.plyCount;
            engine.undoPlies(1);
            if (engine.game.plyCount != before) side = 1 - side;
            if (!analyzeMode) continue;
            fallThrough = true;
        } else if (word == "remove") {
            engine.undoPlies(2);
            if (!analyzeMode) continue;
            fallThrough = true;
        } else if (word == "ping") {
            if (const auto n = numberAt(line, 5)) {
                std::printf("pong %d\n", *n);
                platform::flushOutput();
            }
            continue;
        } else if (word == "setboard") {
            int newSide = -1;
            if (line.size() > 9) newSide = engine.setPositionFen(std::string_view(line).substr(9));
            if (newSide < 0) say("tellusererror Illegal position\n");
            boardRefused = newSide < 0;
            if (newSide >= 0) side = newSide;
            if (!analyzeMode) continue;
            // In analysis a refused position ends the analysis until a board is taken.
            fallThrough = true;
        }
        (void)fallThrough;

        // Move test.
        if (isMoveWord(word)) {
            if (boardRefused || !engine.checkMoveText(word, 0)) {
                std::printf("Illegal move: %s\n", word.c_str());
                platform::flushOutput();
                if (!analyzeMode) continue;
            } else {
                engine.playMoveText(word, 0);
                side = 1 - side;
                if (force && !analyzeMode) continue;
            }
        } else if (!goNow) {
            std::printf("Error (unknown command): %s\n", word.c_str());
            platform::flushOutput();
            continue;
        }

        // Engine move.
        goNow = 0;
        if (boardRefused) {
            moveCommitted = 1;
            continue;
        }
        if (!analyzeMode) {
            if (engine.isRepetition()) {
                say("1/2-1/2 {Draw by repetition}\n");
                continue;
            }
            if (engine.fiftyMoveDraw()) {
                say("1/2-1/2 {Draw by 50th move rule}\n");
                continue;
            }
        }
        moveCommitted = 1;
        engineSide = side;
        const int pliesBefore = engine.game.plyCount;
        engine.decideMove(1);
        // The side to move changes only when a move was played (not when mated or drawn).
        if (moveCommitted == 1 && engine.game.plyCount != pliesBefore) side = 1 - side;
        if (commandPending || moveCommitted == 0) {
            moveCommitted = 1;
            answerHeldPings();
            continue;
        }
        if (engine.resigns) {
            say("resign\ntellics resign\n");
        } else if (engine.isMated) {
            say(side == 1 ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");  // `side` is the mated one
        } else if (engine.isDrawn) {
            say("1/2-1/2 {Draw}\n");
        } else {
            if (engine.shouldOfferDraw()) say("offer draw\n");
            std::printf("move %s\n", engine.bestMoveText);
            platform::flushOutput();
            if (engine.givesMate) say(side == 1 ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
            else if (engine.isRepetition()) say("1/2-1/2 {Draw by repetition}\n");
            else if (engine.fiftyMoveDraw()) say("1/2-1/2 {Draw by 50th move rule}\n");
        }
        answerHeldPings();
    }
    engine.shutdown();
}

} // namespace keltu
