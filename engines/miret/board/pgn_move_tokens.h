#pragma once
// Readers of the SAN move tokens of a PGN game other than piece moves without
// capture (those are read by readPieceMove). Each reader trusts the token's shape,
// which the PGN scanner has already checked, and builds the move word for `side`
// without checking that the move can be played.
#include <string>

#include "moves/move.h"

namespace miret {

class Side;

Move readPawnPush(const Side& side, const std::string& token);              // e4
Move readPawnCapture(const Side& side, const std::string& token);           // exd5, exd6ep
Move readPawnPromotion(const Side& side, const std::string& token);         // e8=Q
Move readPawnCapturePromotion(const Side& side, const std::string& token);  // exd8=Q
Move readShortCastle(const Side& side, const std::string& token);           // O-O
Move readLongCastle(const Side& side, const std::string& token);            // O-O-O
// Nxe5, Nbxe5, R1xe5, Qh4xe1; a token of no such shape prints "Error SetCapture".
Move readPieceCapture(const Side& side, const std::string& token);

}  // namespace miret
