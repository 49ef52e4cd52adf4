#include "learn.h"

#include <cstdio>

#include "engine_io.h"
#include "movetext.h"
#include "trans.h"

namespace cavore {

LearnList learnList;

bool LoadLearnt(LearnList& list, const std::string& fileName)
{
    list.fileName = fileName;
    list.active = true;
    if (io.debug) PrintLine("info string LoadLearnt");
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        PrintLine("info string Couldn't find Learning File %s. Will create a new one.", fileName.c_str());
        if (std::FILE* created = std::fopen(fileName.c_str(), "wb")) std::fclose(created);
        list.active = false;
        return false;
    }
    unsigned char record[13];
    // A last record that is not complete is ignored.
    while (std::fread(record, 1, 13, file) == 13) {
        std::uint64_t key = 0;
        for (int i = 7; i >= 0; --i) key = key << 8 | record[i];
        const Move move = static_cast<Move>(record[8] | record[9] << 8);
        const int depth = record[10];
        const int score = static_cast<std::int16_t>(record[11] | record[12] << 8);
        storeLearned(key, move, depth, score);
        if (io.debug) PrintLine("info string Hash filled");
    }
    std::fclose(file);
    list.active = false;
    return true;
}

bool SaveLearnt(LearnList& list)
{
    list.active = true;
    std::FILE* file = std::fopen(list.fileName.c_str(), "ab");
    if (io.debug) PrintLine("info string SaveLearnt");
    if (!file) {
        PrintLine("info string Couldn't find Learning File %s. No learning took place.", list.fileName.c_str());
        list.active = false;
        return false;
    }
    for (int i = 0; i < LearnCapacity && list.keys[i]; ++i) {
        unsigned char record[13];
        for (int k = 0; k < 8; ++k) record[k] = static_cast<unsigned char>(list.keys[i] >> (8 * k));
        record[8] = static_cast<unsigned char>(list.moves[i]);
        record[9] = static_cast<unsigned char>(list.moves[i] >> 8);
        record[10] = list.depths[i];
        const std::uint16_t score = static_cast<std::uint16_t>(list.scores[i]);
        record[11] = static_cast<unsigned char>(score);
        record[12] = static_cast<unsigned char>(score >> 8);
        std::fwrite(record, 1, 13, file);
    }
    std::fclose(file);
    list.active = false;
    return true;
}

void Remember(LearnList& list, std::uint64_t key, Move move, int depth, int score)
{
    if (io.debug)
        PrintLine("info string Remember %llu %s d=%u val=%i", static_cast<unsigned long long>(key), moveText(move).c_str(),
                  static_cast<unsigned>(depth), score);
    storeLearned(key, move, depth, score);
    if (list.count < 0 || list.count >= LearnCapacity) return;
    list.keys[list.count] = key;
    list.moves[list.count] = move;
    list.depths[list.count] = static_cast<std::uint8_t>(depth);
    list.scores[list.count] = static_cast<std::int16_t>(score);
    ++list.count;
    list.keys[list.count] = 0;
}

} // namespace cavore
