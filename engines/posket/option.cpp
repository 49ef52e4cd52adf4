#include "option.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "hash.h"
#include "protocol.h"

namespace posket {

option_t Option[14] = {
    {"Hash", false, "2", "spin", "min 1 max 4", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "false", "check", "", nullptr},
    {"MultiPV", true, "1", "spin", "min 1 max 300", nullptr},
    {"MaterialWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"PawnStructureWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"PassedPawnWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"MobilityWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"ThreatWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"KingAttackWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"KingShelterWeight", true, "100", "spin", "min 0 max 1000", nullptr},
    {"UCI_AnalyseMode", false, "false", "check", "", nullptr},
    {"RepeatScore", true, "-15", "spin", "min -32000 max 32000", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};
option_uci_t OptionUci;
unsigned char bookOption[4];

char* GetStringDuplicate(const char* text)
{
    const std::size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}
void* AllocateSomeMemory(std::size_t size) { return std::malloc(size); }
void ClearData(void* block) { std::free(block); }

void DefineString(char** slot, const char* text)
{
    std::free(*slot);
    *slot = GetStringDuplicate(text);
}

void OptionStart()
{
    for (option_t* o = Option; o->name; ++o) DefineString(&o->value, o->default_text);
}

void OptionList()
{
    for (option_t* o = Option; o->name; ++o) {
        if (!o->listed) continue;
        if (o->range[0])
            SendInfo("option name " + std::string(o->name) + " type " + o->type + " default " + o->value + " " + o->range);
        else if (!std::strcmp(o->type, "button"))
            SendInfo("option name " + std::string(o->name) + " type " + o->type);
        else
            SendInfo("option name " + std::string(o->name) + " type " + o->type + " default " + o->value);
    }
}

namespace {
option_t* find(const char* name)
{
    for (option_t* o = Option; o->name; ++o)
        if (my_StringIsEqual(o->name, name)) return o;
    return nullptr;
}
int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
} // namespace

bool OptionSet(const char* name, const char* value)
{
    option_t* o = find(name);
    if (!o) return false;
    DefineString(&o->value, value);
    return true;
}

int OptionGetInt(const char* name)
{
    const char* p = find(name)->value;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < 100000000000LL) v = v * 10 + (*p - '0');
    if (neg) v = -v;
    return static_cast<int>(v < -2147483647LL ? -2147483647LL : v > 2147483647LL ? 2147483647LL : v);
}

bool OptionGetBool(const char* name)
{
    const char* v = find(name)->value;
    return my_StringIsEqual(v, "true") || my_StringIsEqual(v, "yes") || my_StringIsEqual(v, "1");
}

const char* OptionGet(const char* name) { return find(name)->value; }
const char* OptionGetString(const char* name) { return find(name)->value; }

void SetOption(const std::string& line)
{
    const std::size_t n = line.find("name "), v = line.find("value ");
    if (n == std::string::npos || v == std::string::npos || v < n + 5) return;
    std::string name = line.substr(n + 5, v - (n + 5));
    if (!name.empty() && name.back() == ' ') name.pop_back();
    const std::string value = line.substr(v + 6);
    OptionSet(name.c_str(), value.c_str());
    const char* nm = name.c_str();
    auto is = [&](const char* o) { return my_StringIsEqual(nm, o); };
    auto say = [](const std::string& s) { Print(s + "\n"); };
    if (is("Hash")) {
        const int mb = clamp(OptionGetInt("Hash"), 1, 4);
        if (mb == OptionUci.hash_mb) return;
        free_tt();
        OptionUci.hash_mb = mb;
        init_ttable(mb);
        say("info string Hash is set to " + std::to_string(mb) + "mb");
    } else if (is("Ponder")) {
        si.ponder_enabled = OptionGetBool("Ponder");
        say(std::string("info string Ponder is set to ") + (si.ponder_enabled ? "true" : "false"));
    } else if (is("OwnBook")) {
        bookOption[0] = OptionGetBool("OwnBook");
        say(std::string("info string OwnBook is set to ") + (bookOption[0] ? "true" : "false"));
    } else if (is("RepeatScore")) {
        OptionUci.repeat_score = clamp(OptionGetInt("RepeatScore"), -32000, 32000);
        say("info string RepeatScore is set to " + std::to_string(OptionUci.repeat_score));
    } else if (is("MultiPV")) {
        OptionUci.multi_pv = clamp(OptionGetInt("MultiPV"), 1, 300);
        say("info string MultiPV is set to " + std::to_string(OptionUci.multi_pv));
    } else if (is("UCI_AnalyseMode")) {
        OptionUci.analyse_mode = OptionGetBool("UCI_AnalyseMode");
        say(std::string("info string UCI_AnalyseMode is set to ") + (OptionUci.analyse_mode ? "true" : "false"));
    } else {
        struct W {
            const char* name;
            int* slot;
        };
        const W weights[] = {{"PawnStructureWeight", &OptionUci.pawn_structure_weight},
                             {"MaterialWeight", &OptionUci.material_weight},
                             {"MobilityWeight", &OptionUci.mobility_weight},
                             {"ThreatWeight", &OptionUci.threat_weight},
                             {"KingAttackWeight", &OptionUci.king_attack_weight},
                             {"KingShelterWeight", &OptionUci.king_shelter_weight},
                             {"PassedPawnWeight", &OptionUci.passed_pawn_weight}};
        for (const W& w : weights)
            if (is(w.name)) {
                *w.slot = clamp(OptionGetInt(w.name), 0, 1000);
                say(std::string("info string ") + w.name + " is set to " + std::to_string(*w.slot));
                return;
            }
    }
}

} // namespace posket
