#pragma once
// Static exchange value of moving a man to a square, for the mover.

namespace nessary {

int StaticExchangeWhite(int from, int to);
int StaticExchangeBlack(int from, int to);
template <int C> inline int staticExchange(int from, int to) {
    return C == 0 ? StaticExchangeWhite(from, to) : StaticExchangeBlack(from, to);
}

} // namespace nessary
