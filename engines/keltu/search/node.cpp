#include "search/search.h"

namespace keltu {

int searchNode(SearchState& s, int, int, int, int, int) {
    const Board& b = s.board;
    return b.material[b.side] - b.material[b.side ^ 1];
}

} // namespace keltu
