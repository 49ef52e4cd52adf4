#include "app/settings.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "board/position.h"
#include "eval/piece_values.h"

namespace torvek {

EngineSettings Settings;

void ApplyPieceValues()
{
    SetPieceValues(Settings.PawnValue, Settings.KnightValue, Settings.BishopValue, Settings.RookValue,
                   Settings.QueenValue);
}

std::int32_t TextToInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    return static_cast<std::int32_t>(value);
}

namespace {

std::string Lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A size in megabytes within 1..max; anything else leaves the field.
void SetSize(std::uint32_t& field, const std::string& value, std::uint32_t max, std::uint32_t scale = 1)
{
    std::int32_t n = TextToInt(value);
    if (n >= 1 && static_cast<std::uint32_t>(n) <= max) field = static_cast<std::uint32_t>(n) * scale;
}

void ApplyKey(const std::string& key, const std::string& value)
{
    struct Flag {
        const char* key;
        bool EngineSettings::*field;
    };
    static const Flag flags[] = {
        {"Resign:", &EngineSettings::Resign},
        {"CreateLog:", &EngineSettings::CreateLog},
        {"LogInSingleFile:", &EngineSettings::LogInSingleFile},
        {"UniqueLogPerGame:", &EngineSettings::UniqueLogPerGame},
        {"OpeningsBook:", &EngineSettings::OpeningsBook},
        {"ExtraInfo:", &EngineSettings::ExtraInfo},
        {"LazyEval:", &EngineSettings::LazyEval},
        {"NullMove:", &EngineSettings::NullMove},
        {"Futility:", &EngineSettings::Futility},
        {"DeltaPrune:", &EngineSettings::DeltaPrune},
        {"IID:", &EngineSettings::IID},
    };
    struct Plies {
        const char* key;
        std::int16_t EngineSettings::*field;
    };
    static const Plies plies[] = {
        {"NullMoveMin:", &EngineSettings::NullMoveMin},
        {"NullMoveMax:", &EngineSettings::NullMoveMax},
        {"CheckExtension:", &EngineSettings::CheckExtension},
        {"RecapExtension:", &EngineSettings::RecapExtension},
        {"SingleRepCheckExtension:", &EngineSettings::SingleRepCheckExtension},
        {"MateThreatExtension:", &EngineSettings::MateThreatExtension},
        {"PawnPushExtension:", &EngineSettings::PawnPushExtension},
    };
    static const Plies values[] = {
        {"PawnValue:", &EngineSettings::PawnValue},
        {"KnightValue:", &EngineSettings::KnightValue},
        {"BishopValue:", &EngineSettings::BishopValue},
        {"RookValue:", &EngineSettings::RookValue},
        {"QueenValue:", &EngineSettings::QueenValue},
    };

    if (key == "HashMB:") return SetSize(Settings.HashMB, value, MaxHashMB);
    if (key == "PHashMB:") return SetSize(Settings.PHashMB, value, MaxPHashMB);
    if (key == "EHashMB:") return SetSize(Settings.EHashMB, value, MaxEHashMB);
    if (key == "EGTBCacheMB:") return SetSize(Settings.EGTBCacheMB, value, MaxEGTBCacheMB, 1048576);
    for (const Flag& f : flags)
        if (key == f.key) {
            Settings.*f.field = Lowered(value) == "true";
            return;
        }
    if (key == "OPNBookFile:") {
        Settings.OPNBookFile = value;
        return;
    }
    if (key == "LogFolder:") {
        Settings.LogFolder = value;
        return;
    }
    if (key == "EGTBDir:") {
        Settings.EGTBDir = value;
        return;
    }
    if (key == "AspirationWindow:") {
        Settings.AspirationWindow = static_cast<std::int16_t>(TextToInt(value));
        return;
    }
    if (key == "ResignValue:") {
        Settings.ResignValue = TextToInt(value);
        return;
    }
    for (const Plies& p : plies)
        if (key == p.key) {
            Settings.*p.field = HundredthsToSixteenths(TextToInt(value));
            return;
        }
    for (const Plies& v : values)
        if (key == v.key) {
            Settings.*v.field = static_cast<std::int16_t>(TextToInt(value));
            ApplyPieceValues();
            return;
        }
    if (key == "Variant:") {
        std::string v = Lowered(value);
        GameVariant = v == "frc" ? VariantFischerRandom : v == "nocastle" ? VariantNoCastle : VariantNormal;
    }
}

} // namespace

void ReadIniFile() { ReadIniFile("torvek.ini"); }

void ReadIniFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file) return;
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > 4094) break; // longer than one read of the line
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string words[2];
        std::size_t at = 0;
        int found = 0;
        for (; found < 2; ++found) {
            while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
            if (at == line.size()) break;
            std::size_t end = at;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            words[found] = line.substr(at, end - at);
            at = end;
        }
        if (found < 2) continue;
        if (words[0][0] == ';' || words[0][0] == '[') continue;
        ApplyKey(words[0], words[1]);
    }
}

} // namespace torvek
