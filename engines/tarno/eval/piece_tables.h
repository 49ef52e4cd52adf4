#pragma once
// Process-wide constant tables over piece codes, square differences and
// attacker summaries; computed by InitEvaluationTables, read-only afterwards.

#include <cstdint>

#include "board/board.h"

namespace tarno {

extern std::int32_t PieceUnitValue[13];
extern std::int32_t PieceMaterial[13];     // signed, White positive
extern std::int32_t PieceMaterialAbs[13];
extern std::int32_t PieceMarginValue[13];
extern PieceWord PieceFlags[13];           // PieceWord template of each code
extern std::uint32_t SliderAttackBit[13];
extern std::uint32_t AttackSetBit[13];
extern std::int32_t ExchangeUnit[13];
extern std::uint32_t MaterialSignatureBit[13][16]; // code x count
extern std::uint8_t InsufficientMinors[8];
extern std::uint8_t TrailingZeroCount[256];
extern std::uint32_t DeltaDirectionBit[64];        // by delta & 63
// Delta-indexed tables: entry delta + 128.
extern std::int32_t KingDistance[256];
extern std::int32_t MoveDirection[13][256];
extern std::int32_t AttackDirection[13][256];
extern std::int32_t KnightVia[2][256];
extern std::uint16_t ExchangeOutcomeTable[65536];

inline constexpr std::int32_t kNoDirection = 0x40;

// The one set-up entry of the evaluation tables. The process-wide tables are
// filled on the first call only (every call would write the same values); the
// per-board part runs on every call.
void InitEvaluationTables(Board& board);

void InitPieceTables();
void InitDirectionTables();
void InitExchangeTable();

// Exchange outcome of a summary pair (first side's byte captures first), 0..15.
int ExchangeOutcome(std::uint32_t firstByte, std::uint32_t secondByte);

// White (Black) capturing first does not win the full value of the piece.
bool WhiteCannotWinOutright(AttackWord attack);
bool BlackCannotWinOutright(AttackWord attack);

} // namespace tarno
