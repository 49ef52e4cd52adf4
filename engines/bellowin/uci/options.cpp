#include "uci/options.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "board/board.h"
#include "io/input.h"
#include "search/tables.h"

namespace bellowin {

namespace {

char* copyText(const char* text) {
    const std::size_t n = std::strlen(text);
    char* out = new char[n + 1];
    std::memcpy(out, text, n + 1);
    return out;
}

char* line(const std::string& text) { return copyText(text.c_str()); }

std::string head(const UciOption& o, const char* type) {
    return std::string("option name ") + o.name() + " type " + type;
}

}  // namespace

UciOption::UciOption(const char* name, int kind, Callback callback)
    : name_(copyText(name)), kind_(kind), callback_(callback) {}

UciOption::~UciOption() { delete[] name_; }

int UciOption::changed() {
    (void)user_;
    if (callback_) callback_(*this);
    return 0;
}

int ButtonOption::set(const char*) { return changed(); }
char* ButtonOption::describe() const { return line(head(*this, "button")); }

int CheckOption::set(const char* value) {
    // "true" and "false" in any case, as option names.
    if (strcasecmp(value, "true") == 0) *variable_ = true;
    else if (strcasecmp(value, "false") == 0) *variable_ = false;
    else return -1;
    return changed();
}
char* CheckOption::describe() const {
    return line(head(*this, "check") + " default " + (*variable_ ? "true" : "false"));
}

ComboOption::ComboOption(const char* name, int* variable, const char* choices, Callback callback)
    : UciOption(name, kCombo, callback), variable_(variable) {
    const char* p = choices;
    while (*p && count_ < 64) {
        const char* end = std::strchr(p, ',');
        const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        char* choice = new char[n + 1];
        std::memcpy(choice, p, n);
        choice[n] = 0;
        choices_[count_++] = choice;
        if (!end) break;
        p = end + 1;
    }
}

ComboOption::~ComboOption() {
    for (int i = 0; i < count_; ++i) delete[] choices_[i];
}

int ComboOption::set(const char* value) {
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(choices_[i], value) == 0) {
            *variable_ = i;
            return changed();
        }
    return -1;
}

char* ComboOption::describe() const {
    std::string text = head(*this, "combo") + " default ";
    if (*variable_ >= 0 && *variable_ < count_) text += choices_[*variable_];
    for (int i = 0; i < count_; ++i) text += std::string(" var ") + choices_[i];
    return line(text);
}

int SpinOption::set(const char* value) {
    int v = 0;
    if (!parseInt(value, &v)) return -1;
    if (v < min_ || v > max_) return -2;
    *variable_ = v;
    return changed();
}

char* SpinOption::describe() const {
    return line(head(*this, "spin") + " default " + std::to_string(*variable_) + " min " + std::to_string(min_) +
                " max " + std::to_string(max_));
}

int StringOption::set(const char* value) {
    delete[] *variable_;
    *variable_ = copyText(value);
    return changed();
}

char* StringOption::describe() const {
    std::string text = head(*this, "string");
    if (*variable_) text += std::string(" default ") + *variable_;
    return line(text);
}

void OptionList::clear() {
    for (int i = 0; i < count_; ++i) delete options_[i];
    count_ = 0;
}

bool OptionList::add(UciOption* option, bool print) {
    if (count_ >= kMaxOptions) {
        delete option;
        return false;
    }
    options_[count_++] = option;
    if (print) {
        char* text = option->describe();
        std::printf("%s\n", text);
        delete[] text;
    }
    return true;
}

UciOption* OptionList::find(const char* name) const {
    for (int i = 0; i < count_; ++i)
        if (strcasecmp(options_[i]->name(), name) == 0) return options_[i];
    return nullptr;
}

void OptionList::set(const char* name, const char* value) {
    if (UciOption* o = find(name)) o->set(value);
}

int blunderDistanceOf(int choice) { return choice <= 0 ? 0 : 2 * choice + 2; }

namespace {

void onClearHash(UciOption&) { clearTable(); }
void onHash(UciOption& o) { resizeTable(static_cast<std::size_t>(static_cast<SpinOption&>(o).value()) << 20); }
void onPawnHash(UciOption& o) { resizePawnTable(static_cast<SpinOption&>(o).value()); }
void onChess960(UciOption& o) { chess960Text = static_cast<CheckOption&>(o).value(); }

}  // namespace

void createUciOptions(OptionList& list, UciOptionValues& v, EngineSettings& s, const char* about, bool print) {
    v.hashMegabytes = static_cast<int>(tableInfo().bytes >> 20);
    delete[] v.about;
    v.about = copyText(about);
    s.hidePvThreshold = 500;
    list.add(new ComboOption("Leader", &v.leader,
                             "Bel#1 (solid),Bel#2 (sharp),Marl (positional),Tessa (tactical),Oren (balanced)"),
             print);
    list.add(new ButtonOption("Clear Hash", onClearHash), print);
    list.add(new SpinOption("Hash", &v.hashMegabytes, 1, 1024, onHash), print);
    list.add(new SpinOption("Pawn Hash (MB)", &v.pawnHashMegabytes, 1, 4, onPawnHash), print);
    list.add(new SpinOption("MultiPV", &v.multiPv, 1, 8), print);
    list.add(new CheckOption("Ponder", &v.ponder), print);
    list.add(new CheckOption("UCI_AnalyseMode", &v.analyseMode), print);
    list.add(new CheckOption("UCI_Chess960", &v.chess960, onChess960), print);
    list.add(new StringOption("UCI_EngineAbout", &v.about), print);
    list.add(new CheckOption("UCI_LimitStrength", &v.limitStrength), print);
    list.add(new SpinOption("UCI_Elo", &v.elo, 1000, 2000), print);
    const struct {
        const char* name;
        std::int32_t* field;
    } weights[14] = {
        {"Pawn", &s.pawnMid},           {"Pawn (endgame)", &s.pawnEnd},     {"Bishop", &s.bishopMid},
        {"Bishop (endgame)", &s.bishopEnd}, {"Knight", &s.knightMid},       {"Knight (endgame)", &s.knightEnd},
        {"Rook", &s.rookMid},           {"Rook (endgame)", &s.rookEnd},     {"Queen", &s.queenMid},
        {"Queen (endgame)", &s.queenEnd}, {"Piece Activity", &s.pieceActivity}, {"King Safety", &s.kingSafety},
        {"Pawn Structure", &s.pawnStructure}, {"Passed Pawns", &s.passedPawns},
    };
    for (const auto& w : weights) list.add(new SpinOption(w.name, w.field, 25, 400), print);
    list.add(new ComboOption("Blunder", &v.blunder, "Disabled,Normal,Medium,Hard,Very Hard"), print);
    list.add(new SpinOption("Limit KNPS", &v.limitKnps, 10, 500), print);
    list.add(new SpinOption("Hide Score Threshold", &s.hideScoreThreshold, 0, 500), print);
    list.add(new SpinOption("Hide PV Threshold", &s.hidePvThreshold, 0, 500), print);
    list.add(new SpinOption("Pick Percent Min", &s.pickPercentMin, 0, 100), print);
    list.add(new SpinOption("Pick Percent Max", &s.pickPercentMax, 0, 100), print);
}

}  // namespace bellowin
