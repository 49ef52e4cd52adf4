#include "eval/piece_square.h"

namespace velsun {

std::uint64_t pieceSquareValue[1024];

} // namespace velsun
