// The seeded line generator of the protocol stress run.
#include "testing/protocol_stress.h"

#include <cctype>

namespace enginetest {

namespace {

using Lines = std::vector<std::string>;

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Legal positions with at least one legal move: castling, en passant,
// promotion and check among them.
const Lines kLegalFens = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "8/8/8/4k3/8/8/8/KQ6 w - - 0 1",
    "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

// Well-formed boards with one king a side that no game reaches: pawns on an
// end rank, the side not to move in check, fifteen queens, an impossible en
// passant square or castling right.
const Lines kIllegalFens = {
    "P3k3/8/8/8/8/8/8/4K2p w - - 0 1",
    "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1",
    "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
    "QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 b - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
    "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
};

// Malformed boards (a missing or second king among them).
const Lines kMalformedFens = {
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "8/8/8/4k3/8/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
    "",
    "junk",
    "rnbqkbnr/pppppppp/8 w",
    "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqX z9 a b",
    "rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "////////",
    "8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1",
};

// A legal game from the start: castling on both sides, then quiet moves.
const Lines kGame = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7",
                     "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6a5", "b3c2", "c7c5"};
const std::string kEnPassantLine = "e2e4 a7a6 e4e5 d7d5 e5d6";
const std::string kPromotionFen = "8/P6k/8/8/8/8/p6K/8 w - - 0 1 moves a7a8q a2a1q";

const Lines kIllegalMoves = {"e2e5", "e1g1", "e7e5", "a1a8", "e2e4 e2e4", "g1g3", "e2e4 e7e5 e1c1"};
const Lines kMalformedMoves = {"zz99", "e2", "e2e4q", "e9e4", "i2i4", "e2e4e5", "0000x", "-", "E2E4"};

bool memoryOption(const std::string& name)
{
    std::string n = lower(name);
    return n.find("hash") != std::string::npos || n.find("cache") != std::string::npos ||
           n.find("memory") != std::string::npos;
}
} // namespace

StressLines::StressLines(std::uint64_t seed, StressProtocol protocol, bool strictInput)
    : state_(seed), protocol_(protocol), strictInput_(strictInput)
{
}

// splitmix64: the same stream for a seed on every build.
std::uint64_t StressLines::next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Printable words no command, move, option or square can be.
std::string StressLines::junk(int length)
{
    static const std::string letters = "!#%&*+-=@^~XYZ0189<>,;:?";
    std::string text;
    for (int i = 0; i < length; ++i)
        text += i % 9 == 8 ? ' ' : letters[static_cast<std::size_t>(below(static_cast<int>(letters.size())))];
    return text;
}

std::string StressLines::number(long long low, long long high)
{
    if (high <= low)
        return std::to_string(low);
    auto span = static_cast<std::uint64_t>(high - low) + 1;
    return std::to_string(low + static_cast<long long>(next() % span));
}

std::string StressLines::longLine(const std::string& head, const std::string& unit)
{
    std::string line = head;
    while (line.size() + unit.size() < 5000)
        line += unit;
    return line;
}

std::vector<std::string> StressLines::burst()
{
    std::vector<std::string> lines;
    int n = 1 + below(5);
    for (int i = 0; i < n; ++i) {
        std::string line = protocol_ == StressProtocol::uci ? uciLine() : xboardLine();
        if (percent(6))
            line += '\r';
        lines.push_back(line);
    }
    return lines;
}

std::string StressLines::anyLine()
{
    switch (below(6)) {
    case 0: return "";
    case 1: return "   ";
    case 2: return junk(5 + below(40));
    case 3: return junk(5000);
    case 4: return longLine("setoption name ", "X");
    default: return longLine(protocol_ == StressProtocol::uci ? "position startpos moves" : "usermove ", " e2e4");
    }
}

std::string StressLines::fen()
{
    int kind = below(10);
    if (kind < 6)
        return pick(kLegalFens);
    if (strictInput_)
        return pick(kLegalFens);
    if (kind < 8)
        return pick(kIllegalFens);
    return pick(kMalformedFens);
}

std::string StressLines::uciLine()
{
    if (searching_ && percent(50)) {
        switch (below(5)) {
        case 0: return uciPosition();
        case 1: return uciGo();
        case 2: return uciSetoption();
        case 3: return "ucinewgame";
        default: return "isready";
        }
    }
    int r = below(100);
    if (r < 20)
        return uciPosition();
    if (r < 38)
        return uciGo();
    if (r < 45) {
        searching_ = false;
        return "stop";
    }
    if (r < 49)
        return "ponderhit";
    if (r < 63)
        return uciSetoption();
    if (r < 68)
        return "ucinewgame";
    if (r < 76)
        return "isready";
    return anyLine();
}

std::string StressLines::uciPosition()
{
    auto gamePrefix = [&] {
        int n = 1 + below(static_cast<int>(kGame.size()));
        std::string moves;
        for (int i = 0; i < n; ++i)
            moves += " " + kGame[static_cast<std::size_t>(i)];
        return moves;
    };
    switch (below(10)) {
    case 0: return "position startpos";
    case 1: return "position startpos moves" + gamePrefix();
    case 2: return "position startpos moves " + kEnPassantLine;
    case 3: return percent(25) ? "position fen " + kPromotionFen : "position fen " + pick(kLegalFens);
    case 4: return "position startpos moves" + (percent(50) ? gamePrefix() : std::string()) + " " + pick(kIllegalMoves);
    case 5: return "position startpos moves " + pick(kMalformedMoves);
    case 6: return "position fen " + fen();
    case 7: return "position fen " + pick(strictInput_ ? kLegalFens : kMalformedFens);
    case 8:
        if (strictInput_ || percent(50))
            return "position";
        return percent(50) ? "position " + junk(8) : "position moves e2e4";
    default: return longLine("position startpos moves", " g1f3 g8f6 f3g1 f6g8");
    }
}

std::string StressLines::uciGo()
{
    static const Lines valued = {
        "go depth 0", "go depth 1", "go depth 999", "go nodes 1", "go nodes 5000", "go nodes 99999999999",
        "go movetime 0", "go movetime 30", "go movetime 99999999999", "go wtime 0 btime 0",
        "go wtime -100 btime -100 winc 0 binc 0", "go wtime 99999999999 btime 99999999999",
        "go wtime 500 btime 500 winc 10 binc 10 movestogo 1", "go infinite", "go infinite",
        "go ponder wtime 2000 btime 2000", "go ponder", "go", "go depth 2 movetime 99999999999"};
    static const Lines unvalued = {"go depth", "go wtime", "go depth abc", "go movetime -5 junk", "go nodes"};
    searching_ = true;
    if (!strictInput_ && percent(12))
        return pick(unvalued);
    return pick(valued);
}

std::string StressLines::uciSetoption()
{
    static const Lines empty = {"setoption", "setoption name", "setoption name value", "setoption value 3",
                                "setoption name Hash value", "setoption name Hash value abc"};
    int r = below(10);
    if (r == 0 || options_.empty())
        return percent(50) ? "setoption name NoSuchOption value 3"
                           : "setoption name " + junk(6) + " value " + junk(6);
    if (r == 1)
        return pick(empty);
    const UciOption& o = options_[static_cast<std::size_t>(below(static_cast<int>(options_.size())))];
    std::string head = "setoption name " + o.name;
    if (o.type == "button")
        return head;
    std::string value;
    if (o.type == "spin") {
        // Memory sizes stay small: the run measures protocol handling, not
        // how fast the machine hands out fresh memory.
        long long top = memoryOption(o.name) ? std::min(o.max, std::max(o.min, 64LL)) : o.max;
        const std::vector<std::string> values = {
            std::to_string(o.min), std::to_string(top), std::to_string(o.min - 1), number(o.min, top),
            memoryOption(o.name) ? std::to_string(o.min) : std::to_string(o.max + 1),
            memoryOption(o.name) ? number(o.min, top) : "99999999999", "-99999999999", "abc", ""};
        value = pick(values);
    } else if (o.type == "check") {
        static const Lines values = {"true", "false", "yes", "", "TRUE"};
        value = pick(values);
    } else if (o.type == "combo" && !o.vars.empty() && percent(75)) {
        value = pick(o.vars);
    } else {
        value = percent(30) ? "" : percent(50) ? "stress_" + number(1, 99) : junk(1 + below(12));
    }
    return head + " value " + value;
}

std::string StressLines::xboardMove()
{
    static const Lines opening = {"e2e4", "e7e5", "g1f3", "b8c6", "d2d4", "d7d5", "b1c3", "g8f6", "c2c4", "c7c5"};
    int r = below(100);
    std::string move = r < 70 ? pick(opening) : r < 85 ? pick(kIllegalMoves) : pick(kMalformedMoves);
    if (move.find(' ') != std::string::npos)
        move = move.substr(0, move.find(' '));
    return features_.usermove ? "usermove " + move : move;
}

std::string StressLines::xboardLine()
{
    static const Lines timeControls = {"level 40 5 0", "level 0 1 0", "level 0 0:10 1", "level 40 0:30 0",
                                       "level x y z", "level", "level -1 -1 -1", "st 1", "st 0", "st 3",
                                       "st junk", "st -1", "st 99999", "sd 1", "sd 3", "sd 999", "sd 0",
                                       "sd junk", "sd -5"};
    static const Lines clocks = {"500", "0", "-100", "99999999999", "junk", ""};
    static const Lines results = {"result 1-0 {White mates}", "result 0-1 {Black resigns}",
                                  "result 1/2-1/2 {Draw}", "result *"};
    int r = below(100);
    if (r < 22)
        return xboardMove();
    if (r < 28)
        return features_.setboard ? "setboard " + fen() : "new";
    if (r < 33)
        return "new";
    if (r < 40)
        return "force";
    if (r < 48)
        return "go";
    // A strict engine reads the words of a command across lines: its
    // commands carry their values.
    if (r < 56) {
        const std::string& line = pick(timeControls);
        return strictInput_ && line == "level" ? "level 40 5 0" : line;
    }
    if (r < 62) {
        const std::string& value = pick(clocks);
        return (percent(50) ? "time " : "otim ") + (strictInput_ && value.empty() ? "0" : value);
    }
    if (r < 66)
        return "undo";
    if (r < 69)
        return "remove";
    if (r < 72)
        return percent(50) ? "hard" : "easy";
    if (r < 75)
        return percent(50) ? "post" : "nopost";
    if (r < 79) {
        if (!features_.analyze)
            return "force";
        analysing_ = true;
        return "analyze";
    }
    if (r < 83) {
        if (!analysing_)
            return "new";
        analysing_ = false;
        return "exit";
    }
    if (r < 86)
        return pick(results);
    if (r < 90)
        return percent(50) ? "white" : "black";
    if (r < 94 && features_.ping)
        return "ping " + number(1, 999);
    return anyLine();
}

} // namespace enginetest
