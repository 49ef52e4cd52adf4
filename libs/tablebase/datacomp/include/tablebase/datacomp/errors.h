// Error values of the compressed-file reader.
//
// Every value is a location number times 256 plus a category in the low byte.
// Callers tell 0 from not 0, and turn the category into their message.
#pragma once

#include <cstdint>

#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

enum DatacompErrorCategory : int {
  kDatacompReadError = 2,
  kDatacompOutOfMemory = 5,
  kDatacompBrokenFile = 6,
  kDatacompBadArgument = 7,
};

constexpr int DatacompError(int location, int category) { return location * 256 + category; }
constexpr int DatacompErrorCategoryOf(int error) { return error & 0xFF; }

// Decoding tables.
inline constexpr int kDatacompLengthTooLong = 0x15006;
inline constexpr int kDatacompSingleCodeNotOne = 0x15B06;
inline constexpr int kDatacompCodeOddLevel = 0x16B06;  // the lengths do not pair up at some level
inline constexpr int kDatacompCodeNotFull = 0x16F06;   // the code space is not filled exactly
inline constexpr int kDatacompTreeOverflow = 0x17206;

// Code lengths.
inline constexpr int kDatacompBadLengthWidth = 0x1B906;
inline constexpr int kDatacompZeroRunTooLong = 0x1BF06;
inline constexpr int kDatacompRunTooLong = 0x1EB06;
inline constexpr int kDatacompBadMetaSymbol = 0x1EE06;

// Block states and block reads.
inline constexpr int kDatacompInitNoState = 0x35F07;
inline constexpr int kDatacompAllocNoSlot = 0x37007;
inline constexpr int kDatacompAllocNoMemory = 0x37305;
inline constexpr int kDatacompAllocInitFailed = 0x37607;
inline constexpr int kDatacompReadBadState = 0x38507;
inline constexpr int kDatacompReadBadBlock = 0x38807;
inline constexpr int kDatacompReadBlockTooLarge = 0x38B06;
inline constexpr int kDatacompReadSeekFailed = 0x39302;
inline constexpr int kDatacompReadShort = 0x39502;

// Block decoding.
inline constexpr int kDatacompDecodeBadState = 0x3BD07;
inline constexpr int kDatacompDecodeBadMatch = 0x3C006;
inline constexpr int kDatacompDecodePastStream = 0x3C306;
inline constexpr int kDatacompDecodeBadTree = 0x3C906;

// The failures of the open, in the order it checks them. Each open form
// (current, older Brint, older Torvek) has its own location numbers.
struct DatacompOpenErrors {
  int noInfoSlot;        // out info is missing
  int shortHeader;       // fewer than 80 bytes
  int badBanner;         // bytes 0-63 differ from the banner
  int badSizeOrExponent; // E above 16 or S below 84
  int badDistanceCount;  // byte 71 is not 24
  int badFixedBytes;     // bytes 76-79
  int noIndexMemory;     // the S-byte index buffer
  int shortIndex;        // fewer than S - 80 further bytes
  int badIndexCrc;       // index CRC differs
  int fieldsPastIndex;   // block records and size fields run past the index
  int noListMemory;      // temporary list of block lengths (current form only)
  int noInfoMemory;      // the file record
  int offsetsTooLarge;   // the blocks end beyond a 32-bit offset
  int badCodeLengths;    // the code-length section
  int badMainCode;       // the main decoding table
};

inline constexpr DatacompOpenErrors kDatacompOpenErrorsCurrent = {
    0x2BD07, 0x2C402, 0x2C702, 0x2D006, 0x2D306, 0x2D806, 0x2DB05, 0x2E002,
    0x2E606, 0x2E906, 0x2F405, 0x2FC05, 0x30006, 0x32F06, 0x33606};

inline constexpr DatacompOpenErrors kDatacompOpenErrorsBrint = {
    DatacompError(674, 7), DatacompError(681, 2), DatacompError(684, 2), DatacompError(693, 6),
    DatacompError(696, 6), DatacompError(699, 6), DatacompError(702, 5), DatacompError(707, 2),
    DatacompError(714, 6), DatacompError(717, 6), 0,                     DatacompError(722, 5),
    DatacompError(725, 6), DatacompError(771, 6), DatacompError(778, 6)};

inline constexpr DatacompOpenErrors kDatacompOpenErrorsTorvek = {
    DatacompError(684, 7), DatacompError(691, 2), DatacompError(694, 2), DatacompError(703, 6),
    DatacompError(706, 6), DatacompError(709, 6), DatacompError(712, 5), DatacompError(717, 2),
    DatacompError(724, 6), DatacompError(727, 6), 0,                     DatacompError(732, 5),
    DatacompError(735, 6), DatacompError(781, 6), DatacompError(788, 6)};

}  // namespace TABLEBASE_NS
