// Pseudo-legal captures and the static exchange value of a move.
#pragma once

#include <cstdint>

#include "board.h"

namespace oskal {

// Captures, en-passant captures and queen promotions of one side, not tested for legality.
int GenerateCaptures(const TBoard& board, std::uint32_t* list, bool black);

// Exchange values by kind (index Kind(code)).
extern const int kExchangeValue[8];
// Estimated gain of the move once the recaptures on its square are played out.
int StaticExchange(TBoard& board, std::uint32_t move, bool black);

}  // namespace oskal
