#include <cstdio>
#include <fstream>

#include "game.h"
#include "hash.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

bool OwnBook = true;
bool LearningOn = true;

namespace {

// A switch that defaults to on: only the number 0 turns it off.
bool OnUnlessZero(const std::string& value) { return ParseIntInRange(value, 0, 1, 1) != 0; }

} // namespace

void ReadSettings() {
    HashSizeMb = 0;
    WeakLevel = 0;
    DelayOnWeak = true;
    OwnBook = true;
    ResignOn = true;
    LogOn = false;
    LearningOn = true;
    std::ifstream file("zebb802.ini");
    std::string line;
    while (file && std::getline(file, line)) {
        if (line.size() > 255) line.resize(255);
        const std::size_t comment = line.find(';');
        if (comment != std::string::npos) line.resize(comment);
        std::size_t i = 0;
        std::string key, value;
        while (i < line.size() && line[i] != ' ' && line[i] != '=' && line[i] != '\r') key += line[i++];
        for (; i < line.size(); ++i)
            if (line[i] != ' ' && line[i] != '=' && line[i] != '\r') value += line[i];
        if (key == "hashsize") HashSizeMb = ParseIntInRange(value, 0, 1023, 0);
        else if (key == "weak") WeakLevel = ParseIntInRange(value, 0, 50, 0);
        else if (key == "weakdelay") DelayOnWeak = OnUnlessZero(value);
        else if (key == "book") OwnBook = OnUnlessZero(value);
        else if (key == "resign") ResignOn = OnUnlessZero(value);
        else if (key == "log") LogOn = ParseIntInRange(value, 0, 1, 0) == 1;
        else if (key == "learn") LearningOn = OnUnlessZero(value);
    }
    if (LogOn) {
        LogFileName = "zebb802.log";
        LogFile = std::fopen(LogFileName.c_str(), "w");
        if (LogFile == nullptr) LogOn = false;
    }
    HashInit(HashSizeMb);
    SendLine("hash size = " + IntToText(HashSizeMb) + " MB");
    if (WeakLevel != 0) SendLine("telluser Weak level " + IntToText(WeakLevel) + " is enabled!");
}

} // namespace zebb
