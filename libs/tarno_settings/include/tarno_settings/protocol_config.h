#pragma once
// Settings of one protocol block of the configuration file.

#include <cstdint>

#include "tarno_support/string.h"

namespace tarno_support {
class XMLTree;
}

namespace tarno_settings {

using tarno_support::String;
class XMLStore;

// A value and its locked flag: a locked value (fixed by the engine's command
// line) is kept by defaults and by the file alike.
template <class T>
struct Setting {
    T value{};
    bool locked = false;

    void Set(const T& newValue)
    {
        if (!locked)
            value = newValue;
    }
};

using BoolSetting = Setting<bool>;
using IntSetting = Setting<std::int32_t>;

struct StringSetting : Setting<String> {
    void SetDefault(const String& newValue) { Set(newValue); }
};

class ProtocolConfig {
public:
    static constexpr int kTuningCount = 8;

    ProtocolConfig(); // nothing locked, every default applied
    virtual ~ProtocolConfig() = default;
    ProtocolConfig(const ProtocolConfig&) = default;
    ProtocolConfig& operator=(const ProtocolConfig&) = default;

    // Gives every unlocked setting its default.
    void SetDefaults();
    // Fills the unlocked settings from the block at prefix (a setting element's
    // path, see BlockPath); what the file lacks or cannot be read stays as it is.
    void ReadFromXml(const tarno_support::XMLTree& tree, const String& prefix);
    // Writes the block's nine child elements into the open setting element.
    void WriteToXml(XMLStore& store) const;
    // The "element/attribute" of the first text value that the file format
    // cannot hold (a double quote or a line feed in it), or empty.
    String UnwritableValue() const;

    // "//tarno/setting[@protocol=\"<protocol>\"]"
    static String BlockPath(const char* protocol);

    BoolSetting bibliothekEnabled;
    StringSetting bibliothekFilename;
    BoolSetting logEnabled;
    StringSetting logFilename;
    StringSetting posLearningFilename;
    BoolSetting posLearningEnabled;
    StringSetting bookLearningFilename;
    BoolSetting bookLearningEnabled;
    BoolSetting tablebasesEnabled;
    IntSetting tablebasesHash;
    StringSetting tablebasesPath;
    IntSetting tablebasesDepth;
    BoolSetting resignEnabled;
    IntSetting resignValue;
    IntSetting contemptValue;
    IntSetting hashSize;
    IntSetting searchTuning[kTuningCount];
    BoolSetting futilityPruning;
    BoolSetting historyPruning;
    IntSetting cpuCount;
};

} // namespace tarno_settings
