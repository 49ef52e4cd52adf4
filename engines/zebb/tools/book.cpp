// Book writer: zebb_book LINES.txt OUT.bok
// Each input line holds coordinate moves from the initial position, then
// "= S", the score of the last position for the side that made the last move.
// The tree is written breadth first: the eight first moves are entries 1..8,
// every node's replies follow one another, a leaf holds its score.
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Node {
    int code = 0;
    int score = 0;
    bool scored = false;
    std::vector<std::unique_ptr<Node>> replies;
    int index = 0;
};

int MoveCode(const std::string& move) {
    if (move.size() < 4 || move.size() > 5) return -1;
    auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' + 1 : -1; };
    auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '0' : -1; };
    const int d[4] = {file(move[0]), rank(move[1]), file(move[2]), rank(move[3])};
    for (int v : d)
        if (v < 0) return -1;
    return d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "zebb_book: %s\n", text.c_str());
    return 1;
}

void PutLittleEndian(std::FILE* f, std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    std::fwrite(bytes, 1, 4, f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: zebb_book LINES.txt OUT.bok");
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);
    Node root;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (eq == std::string::npos) return Fail("line " + std::to_string(lineNumber) + ": no \"= S\"");
        std::istringstream moves(line.substr(0, eq));
        int score = 0;
        try {
            score = std::stoi(line.substr(eq + 1));
        } catch (...) {
            return Fail("line " + std::to_string(lineNumber) + ": bad score");
        }
        if (score <= -8976 || score > 11474) return Fail("line " + std::to_string(lineNumber) + ": score out of range");
        Node* node = &root;
        int count = 0;
        for (std::string m; moves >> m; ++count) {
            const int code = MoveCode(m);
            if (code < 0) return Fail("line " + std::to_string(lineNumber) + ": bad move " + m);
            Node* next = nullptr;
            for (auto& r : node->replies)
                if (r->code == code) next = r.get();
            if (next == nullptr) {
                node->replies.push_back(std::make_unique<Node>());
                next = node->replies.back().get();
                next->code = code;
            }
            node = next;
        }
        if (count == 0) return Fail("line " + std::to_string(lineNumber) + ": no moves");
        node->score = score;
        node->scored = true;
    }
    if (root.replies.size() != 8) return Fail("the tree needs exactly eight first moves");
    // Breadth-first numbering.
    std::vector<Node*> order;
    for (auto& r : root.replies) order.push_back(r.get());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Node* n = order[i];
        n->index = static_cast<int>(i) + 1;
        if (n->replies.size() > 9) return Fail("a node has more than nine replies");
        for (auto& r : n->replies) order.push_back(r.get());
    }
    if (order.size() > 1024) return Fail("more than 1024 entries");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return Fail(std::string("cannot write ") + argv[2]);
    for (Node* n : order) {
        std::int64_t first, count;
        if (n->replies.empty()) {
            if (!n->scored) return Fail("a leaf without a score");
            first = 10000 + n->score;
            count = 0;
        } else {
            first = n->replies.front()->index;
            count = static_cast<std::int64_t>(n->replies.size());
        }
        PutLittleEndian(out, static_cast<std::int32_t>(first * 100000 + count * 10000 + n->code));
    }
    std::fclose(out);
    return 0;
}
