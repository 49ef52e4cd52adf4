#include "book/book_writer.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "board/random15.h"
#include "book/book.h"

namespace wendimor {

namespace {

struct Node {
  int from = 0, to = 0;
  bool playable = true;
  std::vector<std::unique_ptr<Node>> children;
};

int SquareOf(char file, char rank) { return (file - 'a') + 8 * (rank - '1'); }

void Emit(const Node& node, std::vector<std::uint8_t>& out) {
  for (std::size_t k = 0; k < node.children.size(); ++k) {
    const Node& child = *node.children[k];
    std::uint8_t b0 = static_cast<std::uint8_t>(child.from);
    if (k + 1 == node.children.size()) b0 |= 0x40;
    if (child.children.empty()) b0 |= 0x80;
    std::uint8_t b1 = static_cast<std::uint8_t>(child.to | (child.playable ? 0x40 : 0));
    out.push_back(b0);
    out.push_back(b1);
    Emit(child, out);
  }
}

}  // namespace

bool WriteBookKeys(const std::string& dir) {
  SeedRandom15(kBookKeySeed);
  for (const char* name : {"/random1.bin", "/random2.bin"}) {
    std::ofstream out(dir + name, std::ios::binary);
    for (int i = 0; i < kBookKeyCount; ++i) {
      std::uint32_t v = static_cast<std::uint32_t>(Random15()) << 17 ^ static_cast<std::uint32_t>(Random15()) << 2 ^
                        static_cast<std::uint32_t>(Random15());
      char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                   static_cast<char>(v >> 24)};
      out.write(b, 4);
    }
    if (!out) return false;
  }
  return true;
}

std::vector<std::uint8_t> BuildBook(const std::vector<std::string>& lines, std::string& error) {
  Node root;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Node* node = &root;
    for (std::string w; words >> w;) {
      bool marked = !w.empty() && w.back() == '?';
      if (marked) w.pop_back();
      if (w.size() != 4 || w[0] < 'a' || w[0] > 'h' || w[1] < '1' || w[1] > '8' || w[2] < 'a' || w[2] > 'h' ||
          w[3] < '1' || w[3] > '8') {
        error = "bad move word: " + w;
        return {};
      }
      int from = SquareOf(w[0], w[1]), to = SquareOf(w[2], w[3]);
      Node* next = nullptr;
      for (auto& c : node->children)
        if (c->from == from && c->to == to) next = c.get();
      if (next == nullptr) {
        node->children.push_back(std::make_unique<Node>());
        next = node->children.back().get();
        next->from = from;
        next->to = to;
      }
      if (marked) next->playable = false;
      node = next;
    }
  }
  std::vector<std::uint8_t> out;
  Emit(root, out);
  out.push_back(0xFF);
  out.push_back(0xFF);
  return out;
}

}  // namespace wendimor
