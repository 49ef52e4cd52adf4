#include "app/trace_browser.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/display.h"
#include "io/input.h"
#include "moves/movegen.h"
#include "moves/notation.h"
#include "platform/console.h"

namespace bellowin {

namespace {

constexpr long kHeaderSize = 352;
constexpr int kRecordFields = 24;  // bytes of a record the browser reads
constexpr int kMaxRows = 96;
constexpr int kMaxPath = 64;

struct TraceNode {
    std::int32_t id;
    std::int32_t firstChild;
    std::int32_t nextSibling;
    std::uint16_t move;
    std::int16_t depth, alpha, beta, value;
    std::uint8_t kind, type;
};

std::int32_t le32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

enum Result { kNormal, kQuit, kRestart, kTop };

const char* kindText(int kind) {
    switch (kind) {
        case 1: return "EVAL ";
        case 2: return "DRAW ";
        case 3: return "HASH ";
        case 4: return "NULLMOVE ";
        case 5: return "NULLMOVE+VER ";
        case 6: return "MATEDISTANCE ";
        case 7: return "STAND ";
        case 9: return "SEARCH ";
    }
    return "U?";
}

const char* typeText(int type) {
    switch (type) {
        case 0: return "ROOT ";
        case 1: return "I ";
        case 2: return "Q ";
    }
    return "I? ";
}

class Browser {
public:
    Browser(std::FILE* file, LogSink& sink) : file_(file), sink_(sink) {}

    void run() {
        unsigned char header[kHeaderSize];
        if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file_) != sizeof header) {
            sink_.print("Trace file too short\n");
            return;
        }
        if (!std::memchr(header, 0, 96)) {
            sink_.print("Trace file holds no position\n");
            return;
        }
        for (int i = 0; i < 64; ++i) depths_[i] = le32(header + 96 + 4 * i);
        // The first record sits right after the header; a depth's value is its root offset plus one record.
        long first = 0;
        for (int i = 0; i < 64; ++i)
            if (depths_[i] > 0 && (first == 0 || depths_[i] < first)) first = depths_[i];
        recordSize_ = first ? first - kHeaderSize : 26;
        if (recordSize_ < kRecordFields) {
            sink_.print("Trace file has a bad record size\n");
            return;
        }
        clear(root_);
        if (readFen(root_, reinterpret_cast<const char*>(header)) != 0) {
            sink_.print("Trace file holds a bad position\n");
            return;
        }
        copy(board_, root_);
        keys_ = computeKeys(board_);
        char line[kLineSize];
        for (;;) {
            displayBoard(board_, sink_);
            std::string list;
            for (int i = 0; i < 64; ++i)
                if (depths_[i] != 0) list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
            sink_.print("\nSearch tree browser, depths: %s\n\n", list.c_str());
            platform::flushOutput();
            if (readLine(line) < 0) endProgram();
            TokenCursor t(line);
            if (t.equals("q") || t.equals("x")) break;
            int d = 0;
            if (!t.hasToken() || !parseInt(t.token(), &d) || d < 1 || d > 64 || depths_[d - 1] == 0) continue;
            Result r;
            do {
                sink_.print("Search tree, depth %d\n", d);
                r = browse(static_cast<long>(depths_[d - 1]) - recordSize_);
            } while (r == kRestart);
            if (r == kQuit) break;
        }
        sink_.print("Goodbye!\n");
    }

private:
    bool readAt(long offset, TraceNode& n) {
        unsigned char b[kRecordFields];
        if (offset < kHeaderSize || std::fseek(file_, offset, SEEK_SET) != 0 ||
            std::fread(b, 1, sizeof b, file_) != sizeof b)
            return false;
        n.id = le32(b);
        n.firstChild = le32(b + 4);
        n.nextSibling = le32(b + 8);
        n.move = le16(b + 12);
        n.depth = static_cast<std::int16_t>(le16(b + 14));
        n.alpha = static_cast<std::int16_t>(le16(b + 16));
        n.beta = static_cast<std::int16_t>(le16(b + 18));
        n.value = static_cast<std::int16_t>(le16(b + 20));
        n.kind = b[22];
        n.type = b[23];
        return true;
    }
    long offsetOf(std::int32_t record) const { return kHeaderSize + static_cast<long>(record - 1) * recordSize_; }

    // The legal move a record's compact move names on the current board, or 0.
    Move legal(std::uint16_t compact) {
        const Move m = decodeCompactMove(compact);
        if (m == 0) return 0;
        Move list[kMaxMoves];
        Move* end = generateLegal(board_, list);
        for (Move* p = list; p != end; ++p)
            if (compactMove(*p) == compact) return *p;
        return 0;
    }

    void show(const std::vector<TraceNode>& nodes) {
        sink_.print("----------------------------------------\n");
        if (!path_.empty()) {
            Board b;
            copy(b, root_);
            PositionKeys k = computeKeys(b);
            char san[16];
            for (Move m : path_) {
                sink_.print("%s ", moveToSan(b, m, san));
                UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
                makeMove(k, b, m, undo);
            }
            sink_.print("\n\n");
        }
        displayBoard(board_, sink_);
        sink_.print("_id _move __value __alpha ___beta _depth\n");
        const int count = static_cast<int>(nodes.size());
        for (int row = 1; row <= count; ++row) {
            const TraceNode& n = nodes[count - row];
            char text[16];
            const Move m = legal(n.move);
            const char* moveText = m ? moveToSan(board_, m, text) : moveToText(decodeCompactMove(n.move), text);
            sink_.print("%3d ", row);
            sink_.print("%5s %7d %7d %7d %6.2f  %7d  %s%s%s\n", moveText, -n.value, n.alpha, n.beta, n.depth / 4.0, n.id,
                        typeText(n.type), kindText(n.kind), n.firstChild == 0 ? "* " : "");
        }
        sink_.print("\n");
        platform::flushOutput();
    }

    Result browse(long offset) {
        std::vector<TraceNode> nodes;
        std::vector<long> seen;
        TraceNode n;
        if (!readAt(offset, n)) return kNormal;
        nodes.push_back(n);
        seen.push_back(offset);
        while (static_cast<int>(nodes.size()) < kMaxRows && n.nextSibling > 0) {
            const long next = offsetOf(n.nextSibling);
            bool again = false;
            for (long s : seen) again = again || s == next;
            if (again || !readAt(next, n)) break;
            nodes.push_back(n);
            seen.push_back(next);
        }
        show(nodes);
        char line[kLineSize];
        for (;;) {
            platform::flushOutput();
            if (readLine(line) < 0) endProgram();
            TokenCursor t(line);
            if (t.equals("b")) return kNormal;
            if (t.equals("d")) {
                show(nodes);
                continue;
            }
            if (t.equals("q") || t.equals("x")) return kQuit;
            if (t.equals("r")) return kRestart;
            if (t.equals("t")) return kTop;
            int row = 0;
            const int count = static_cast<int>(nodes.size());
            if (!t.hasToken() || !parseInt(t.token(), &row) || row < 1 || row > count) continue;
            const TraceNode& chosen = nodes[count - row];
            if (chosen.firstChild <= 0) {
                sink_.print("Node %d is a leaf!\n", row);
                continue;
            }
            const Move m = legal(chosen.move);
            if (!m || static_cast<int>(path_.size()) >= kMaxPath) {
                sink_.print("Node %d cannot be entered\n", row);
                continue;
            }
            path_.push_back(m);
            const PositionKeys saved = keys_;
            UndoRecord undo{board_.epSquare, board_.halfmoveClock, board_.castling, kEmpty, nullptr, nullptr};
            makeMove(keys_, board_, m, undo);
            const Result r = browse(offsetOf(chosen.firstChild));
            unmakeMove(board_, undo, m);
            keys_ = saved;
            path_.pop_back();
            if (r != kNormal) return r;
            show(nodes);
        }
    }

    std::FILE* file_;
    LogSink& sink_;
    std::int32_t depths_[64] = {};
    long recordSize_ = 26;
    Board root_;
    Board board_;
    PositionKeys keys_{};
    std::vector<Move> path_;
};

}  // namespace

void browseTrace(std::FILE* file, LogSink& sink) {
    Browser browser(file, sink);
    browser.run();
}

}  // namespace bellowin
