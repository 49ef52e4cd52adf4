#include "eval/piece_square.h"

namespace velsun {

ScorePair pieceSquareValue[1024];

} // namespace velsun
