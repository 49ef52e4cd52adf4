// UCI option classes, the option list and the engine settings record.
#pragma once
#include <cstdint>

namespace bellowin {

struct EngineSettings {
    std::int32_t pawnMid = 100, pawnEnd = 100;
    std::int32_t bishopMid = 100, bishopEnd = 100;
    std::int32_t knightMid = 100, knightEnd = 100;
    std::int32_t rookMid = 100, rookEnd = 100;
    std::int32_t queenMid = 100, queenEnd = 100;
    std::int32_t pieceActivity = 100;
    std::int32_t kingSafety = 100;
    std::int32_t pawnStructure = 100;
    std::int32_t passedPawns = 100;
    bool limitStrength = false;
    std::int32_t elo = 1500;
    std::int32_t nodesPerSecondLimit = 100000;
    std::int32_t hideScoreThreshold = 500;
    std::int32_t hidePvThreshold = 20000;
    std::int32_t blunderDistance = -1;
    std::int32_t pickPercentMin = 0;
    std::int32_t pickPercentMax = 10;
};

class UciOption {
public:
    using Callback = void (*)(UciOption& option);
    enum Kind { kButton = 0, kCheck = 1, kCombo = 2, kSpin = 3, kString = 4 };

    UciOption(const char* name, int kind, Callback callback);
    virtual ~UciOption();
    UciOption(const UciOption&) = delete;
    UciOption& operator=(const UciOption&) = delete;

    // 0 on success (after `changed`), -1 for an unreadable text, -2 out of range.
    virtual int set(const char* value) = 0;
    // The option line in a new heap text; the caller frees it with delete[].
    virtual char* describe() const = 0;
    virtual int changed();

    const char* name() const { return name_; }
    int kind() const { return kind_; }

private:
    char* name_;
    int kind_;
    Callback callback_;
    int user_ = 0;
};

class ButtonOption : public UciOption {
public:
    ButtonOption(const char* name, Callback callback) : UciOption(name, kButton, callback) {}
    int set(const char* value) override;
    char* describe() const override;
};

class CheckOption : public UciOption {
public:
    CheckOption(const char* name, bool* variable, Callback callback = nullptr)
        : UciOption(name, kCheck, callback), variable_(variable) {}
    int set(const char* value) override;
    char* describe() const override;
    bool value() const { return *variable_; }

private:
    bool* variable_;
};

class ComboOption : public UciOption {
public:
    // `choices`: texts separated by commas (at most 64), kept for the whole run.
    ComboOption(const char* name, int* variable, const char* choices, Callback callback = nullptr);
    ~ComboOption() override;
    int set(const char* value) override;
    char* describe() const override;
    int choiceCount() const { return count_; }

private:
    int* variable_;
    char* choices_[64];
    int count_ = 0;
};

class SpinOption : public UciOption {
public:
    SpinOption(const char* name, int* variable, int minimum, int maximum, Callback callback = nullptr)
        : UciOption(name, kSpin, callback), variable_(variable), min_(minimum), max_(maximum) {}
    int set(const char* value) override;
    char* describe() const override;
    int value() const { return *variable_; }

private:
    int* variable_;
    int min_, max_;
};

class StringOption : public UciOption {
public:
    StringOption(const char* name, char** variable, Callback callback = nullptr)
        : UciOption(name, kString, callback), variable_(variable) {}
    int set(const char* value) override;
    char* describe() const override;

private:
    char** variable_;
};

class OptionList {
public:
    static constexpr int kMaxOptions = 32;
    ~OptionList() { clear(); }
    void clear();
    // Appends the option and prints its line (taking ownership); false when full.
    bool add(UciOption* option, bool print = true);
    // The first option of that name, in any case, receives the value; unknown names do nothing.
    void set(const char* name, const char* value);
    UciOption* find(const char* name) const;
    int count() const { return count_; }
    UciOption* at(int i) const { return options_[i]; }

private:
    UciOption* options_[kMaxOptions] = {};
    int count_ = 0;
};

// The variables the UCI options write (read by the front end at "go").
struct UciOptionValues {
    int leader = 4;
    int hashMegabytes = 32;
    int pawnHashMegabytes = 1;
    int multiPv = 1;
    bool ponder = false;
    bool analyseMode = false;
    bool chess960 = false;
    char* about = nullptr;
    bool limitStrength = false;
    int elo = 1000;
    int blunder = 0;
    int limitKnps = 100;
};

// Creates the 31 options in order, printing each line when `print`.
void createUciOptions(OptionList& list, UciOptionValues& values, EngineSettings& settings, const char* about,
                      bool print);
// Blunder distance of a Blunder choice index: 0, 4, 6, 8, 10.
int blunderDistanceOf(int choice);

}  // namespace bellowin
