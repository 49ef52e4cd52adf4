// Builds trace files from a described tree, in the layout the console browser reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "moves/movegen.h"
#include "moves/notation.h"

namespace bellowin::test {

struct TraceTree {
    std::string move;  // coordinate text on the parent's position
    int value = 0, alpha = -20000, beta = 20000, depth = 4;
    int kind = 9, type = 1;
    std::vector<TraceTree> children;
};

class TraceWriter {
public:
    static constexpr int kRecord = 26;

    // `roots[d - 1]`: the root list of depth d (empty: no tree for that depth).
    std::string build(const std::string& fen, const std::vector<std::vector<TraceTree>>& roots) {
        records_.clear();
        std::string header(352, '\0');
        header.replace(0, fen.size(), fen);
        for (std::size_t d = 0; d < roots.size() && d < 64; ++d) {
            if (roots[d].empty()) continue;
            Board b;
            clear(b);
            readFen(b, fen.c_str());
            const int first = writeList(b, roots[d], 0);
            put32(header, 96 + 4 * static_cast<int>(d), 352 + (first - 1) * kRecord + kRecord);
        }
        std::string out = header;
        for (const std::string& r : records_) out += r;
        return out;
    }
    // Byte offset of record n (from 1).
    static std::size_t offsetOf(int n) { return 352 + static_cast<std::size_t>(n - 1) * kRecord; }
    static void put32(std::string& s, std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    }
    static void put16(std::string& s, std::size_t at, int v) {
        for (int i = 0; i < 2; ++i) s[at + i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xff);
    }

private:
    // Writes a sibling list (consecutive records), then each child list; the first record's number.
    int writeList(Board& b, const std::vector<TraceTree>& list, int idBase) {
        const int first = static_cast<int>(records_.size()) + 1;
        for (std::size_t i = 0; i < list.size(); ++i) records_.emplace_back(kRecord, '\0');
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TraceTree& n = list[i];
            const int number = first + static_cast<int>(i);
            std::string& r = records_[number - 1];
            const Move m = parseCoordinateMove(b, n.move.c_str());
            put32(r, 0, idBase + number);
            put32(r, 8, i + 1 < list.size() ? number + 1 : 0);
            put16(r, 12, compactMove(m));
            put16(r, 14, n.depth);
            put16(r, 16, n.alpha);
            put16(r, 18, n.beta);
            put16(r, 20, n.value);
            r[22] = static_cast<char>(n.kind);
            r[23] = static_cast<char>(n.type);
            if (!n.children.empty()) {
                Board child;
                copy(child, b);
                PositionKeys k = computeKeys(child);
                UndoRecord undo{child.epSquare, child.halfmoveClock, child.castling, kEmpty, nullptr, nullptr};
                makeMove(k, child, m, undo);
                const int c = writeList(child, n.children, idBase);
                put32(records_[number - 1], 4, c);
            }
        }
        return first;
    }
    std::vector<std::string> records_;
};

}  // namespace bellowin::test
