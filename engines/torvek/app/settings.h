#pragma once
// The engine's adjustable values and the initialisation file "torvek.ini".

#include <cstdint>
#include <string>

namespace torvek {

// Extensions and null-move reductions in sixteenths of a ply.
struct EngineSettings {
    std::uint32_t HashMB = 1;
    std::uint32_t PHashMB = 1;
    std::uint32_t EHashMB = 1;
    std::uint32_t EGTBCacheMB = 1048576; // held in bytes
    bool OpeningsBook = true;
    bool Resign = true;
    std::int32_t ResignValue = -850;
    bool ExtraInfo = true;
    bool NullMove = true;
    bool IID = true;
    std::int16_t NullMoveMin = 32;
    std::int16_t NullMoveMax = 48;
    std::int16_t AspirationWindow = 35;
    std::int16_t CheckExtension = 16;
    std::int16_t RecapExtension = 12;
    std::int16_t SingleRepCheckExtension = 12;
    std::int16_t MateThreatExtension = 12;
    std::int16_t PawnPushExtension = 12;
    std::int16_t PawnValue = 100;
    std::int16_t KnightValue = 300;
    std::int16_t BishopValue = 300;
    std::int16_t RookValue = 500;
    std::int16_t QueenValue = 900;
    bool CreateLog = false;
    bool LogInSingleFile = false;
    bool UniqueLogPerGame = false;
    bool Futility = false;
    bool DeltaPrune = false;
    bool LazyEval = false;
    // The game variant lives in GameVariant (board/position.h).
    std::string OPNBookFile = "libro.bin";
    std::string EGTBDir;
    std::string LogFolder = "logs\\";
};

extern EngineSettings Settings;

// Size ranges, in megabytes, that the file and the options accept.
inline constexpr std::uint32_t MaxHashMB = 1024;
inline constexpr std::uint32_t MaxEHashMB = 512;
inline constexpr std::uint32_t MaxPHashMB = 64;
inline constexpr std::uint32_t MaxEGTBCacheMB = 64;

// Rebuilds the piece-value table from the five piece values.
void ApplyPieceValues();

// Hundredths of a ply to sixteenths, truncated toward zero.
inline std::int16_t HundredthsToSixteenths(long value) { return static_cast<std::int16_t>(value * 16 / 100); }

// The standard text-to-integer rule (leading blanks, sign, digits), saturated
// to the 32-bit range.
std::int32_t TextToInt(const std::string& text);

// Reads "torvek.ini" from the current folder; a missing file changes nothing.
void ReadIniFile();
// Same, from a given file (tests).
void ReadIniFile(const std::string& path);

} // namespace torvek
