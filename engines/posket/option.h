#pragma once
// The option table and the numeric settings it feeds.

#include <string>

namespace posket {

struct option_t {
    const char* name;
    bool listed;
    const char* default_text;
    const char* type;
    const char* range;
    char* value;
};

struct option_uci_t {
    int hash_mb;
    int multi_pv;
    int repeat_score;
    int time_reserve;
    int draw_score;
    int stalemate_score;
    int pawn_structure_weight, material_weight, mobility_weight, threat_weight, king_attack_weight,
        passed_pawn_weight, king_shelter_weight;
    std::string book_file;
    bool analyse_mode;
};

extern option_t Option[14];
extern option_uci_t OptionUci;
extern unsigned char bookOption[4];

void DefineString(char** slot, const char* text);
char* GetStringDuplicate(const char* text);
void* AllocateSomeMemory(std::size_t size);
void ClearData(void* block);

void OptionStart();
void OptionList();
bool OptionSet(const char* name, const char* value);
int OptionGetInt(const char* name);
bool OptionGetBool(const char* name);
const char* OptionGet(const char* name);
const char* OptionGetString(const char* name);
// Handles a "setoption" line.
void SetOption(const std::string& line);

} // namespace posket
