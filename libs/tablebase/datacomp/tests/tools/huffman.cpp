#include "tools/huffman.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <stdexcept>
#include <utility>

namespace TABLEBASE_NS::tools {
namespace {

std::vector<std::uint8_t> PlainHuffman(const std::vector<std::uint64_t>& counts) {
  const std::size_t n = counts.size();
  std::vector<std::uint8_t> lengths(n, 0);
  // Nodes: leaves 0..n-1, inner nodes behind them; parent links give depths.
  std::vector<int> parent(2 * n, -1);
  using Item = std::pair<std::uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (std::size_t s = 0; s < n; ++s) {
    if (counts[s] != 0) queue.push({counts[s], static_cast<int>(s)});
  }
  if (queue.empty()) return lengths;
  if (queue.size() == 1) {
    lengths[queue.top().second] = 1;
    return lengths;
  }
  int next = static_cast<int>(n);
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    parent[a.second] = next;
    parent[b.second] = next;
    queue.push({a.first + b.first, next++});
  }
  for (std::size_t s = 0; s < n; ++s) {
    if (counts[s] == 0) continue;
    int depth = 0;
    for (int node = static_cast<int>(s); parent[node] != -1; node = parent[node]) ++depth;
    lengths[s] = static_cast<std::uint8_t>(std::min(depth, 255));
  }
  return lengths;
}

}  // namespace

std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint64_t>& counts, int maxLength) {
  std::vector<std::uint64_t> scaled = counts;
  for (;;) {
    std::vector<std::uint8_t> lengths = PlainHuffman(scaled);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) return lengths;
    // Flatten the counts and try again; used symbols stay used.
    for (auto& c : scaled) {
      if (c != 0) c = c / 2 + 1;
    }
  }
}

std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  std::uint64_t code = 0;
  int previous = 0;
  bool first = true;
  for (int length = 1; length <= 31; ++length) {
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] != length) continue;
      if (!first) code = (code + 1) << (length - previous);
      first = false;
      previous = length;
      codes[s] = static_cast<std::uint32_t>(code);
    }
  }
  return codes;
}

int UsedSymbols(const std::vector<std::uint8_t>& lengths) {
  return static_cast<int>(std::count_if(lengths.begin(), lengths.end(), [](std::uint8_t l) { return l != 0; }));
}

}  // namespace TABLEBASE_NS::tools
