#include "tarno_settings/protocol_config.h"

#include <initializer_list>

#include "tarno_settings/xml_store.h"
#include "tarno_support/xml_tree.h"

namespace tarno_settings {

namespace {

constexpr std::int32_t kTuningDefaults[ProtocolConfig::kTuningCount] = {1, 1, 3, 4, 3, 3, 0, 2};

bool Writable(const String& value)
{
    for (std::int32_t i = 0; i < value.Length(); ++i)
        if (value[i] == '"' || value[i] == '\n')
            return false;
    return true;
}

} // namespace

ProtocolConfig::ProtocolConfig()
{
    SetDefaults();
}

void ProtocolConfig::SetDefaults()
{
    bibliothekEnabled.Set(true);
    bibliothekFilename.SetDefault("");
    logEnabled.Set(false);
    logFilename.SetDefault("Tarno.log");
    posLearningFilename.SetDefault("TarnoPosLearn.txt");
    posLearningEnabled.Set(false);
    bookLearningFilename.SetDefault("TarnoBookLearn.tcbl");
    bookLearningEnabled.Set(true);
    tablebasesEnabled.Set(true);
    tablebasesHash.Set(4);
    tablebasesPath.SetDefault("C:\\TB");
    tablebasesDepth.Set(4);
    resignEnabled.Set(true);
    resignValue.Set(700);
    contemptValue.Set(0);
    hashSize.Set(32);
    for (int i = 0; i < kTuningCount; ++i)
        searchTuning[i].Set(kTuningDefaults[i]);
    futilityPruning.Set(false);
    historyPruning.Set(true);
    cpuCount.Set(1);
}

String ProtocolConfig::BlockPath(const char* protocol)
{
    return String("//tarno/setting[@protocol=\"") + protocol + "\"]";
}

void ProtocolConfig::ReadFromXml(const tarno_support::XMLTree& tree, const String& prefix)
{
    auto readBool = [&](BoolSetting& s, const char* suffix) { s.Set(tree.GetBool(prefix + suffix, s.value)); };
    auto readInt = [&](IntSetting& s, const char* suffix) { s.Set(tree.GetLong(prefix + suffix, s.value)); };
    auto readText = [&](StringSetting& s, const char* suffix) { s.Set(tree.GetString(prefix + suffix, s.value)); };

    readBool(bibliothekEnabled, "/bibliothek/@enabled");
    readText(bibliothekFilename, "/bibliothek/@filename");
    readInt(hashSize, "/hash/@size");
    readBool(logEnabled, "/log/@enabled");
    readText(logFilename, "/log/@filename");
    readInt(contemptValue, "/contempt/@value");
    readBool(resignEnabled, "/resign/@enabled");
    readInt(resignValue, "/resign/@value");
    readBool(posLearningEnabled, "/poslearning/@enabled");
    readText(posLearningFilename, "/poslearning/@filename");
    readBool(bookLearningEnabled, "/booklearning/@enabled");
    readText(bookLearningFilename, "/booklearning/@filename");
    readBool(tablebasesEnabled, "/tablebases/@enabled");
    readText(tablebasesPath, "/tablebases/@path");
    readInt(tablebasesHash, "/tablebases/@hash");
    readInt(tablebasesDepth, "/tablebases/@depth");
    readBool(futilityPruning, "/FutilityPruning/@enabled");
    readBool(historyPruning, "/HistoryPruning/@enabled");
    readInt(cpuCount, "/MPSetting/@cpu");
}

void ProtocolConfig::WriteToXml(XMLStore& store) const
{
    // One attribute's text as the store writes it: "yes"/"no", decimal, verbatim.
    struct Attribute {
        Attribute(const char* n, bool v) : name(n), value(v ? "yes" : "no") {}
        Attribute(const char* n, std::int32_t v) : name(n), value(v) {}
        Attribute(const char* n, const String& v) : name(n), value(v) {}
        const char* name;
        String value;
    };
    auto element = [&store](const char* name, std::initializer_list<Attribute> attributes) {
        store.OpenElement(name);
        for (const Attribute& a : attributes)
            store.AddAttribute(a.name, a.value);
        store.CloseElement();
    };
    element("bibliothek", {{"enabled", bibliothekEnabled.value}, {"filename", bibliothekFilename.value}});
    element("hash", {{"size", hashSize.value}});
    element("log", {{"enabled", logEnabled.value}, {"filename", logFilename.value}});
    element("resign", {{"enabled", resignEnabled.value}, {"value", resignValue.value}});
    element("contempt", {{"value", contemptValue.value}});
    element("poslearning", {{"enabled", posLearningEnabled.value}, {"filename", posLearningFilename.value}});
    element("booklearning", {{"enabled", bookLearningEnabled.value}, {"filename", bookLearningFilename.value}});
    element("tablebases", {{"enabled", tablebasesEnabled.value}, {"hash", tablebasesHash.value},
                           {"path", tablebasesPath.value}, {"depth", tablebasesDepth.value}});
    element("MPSetting", {{"cpu", cpuCount.value}});
}

String ProtocolConfig::UnwritableValue() const
{
    struct Text { const StringSetting& setting; const char* where; };
    const Text texts[] = {
        {bibliothekFilename, "bibliothek/filename"},
        {logFilename, "log/filename"},
        {posLearningFilename, "poslearning/filename"},
        {bookLearningFilename, "booklearning/filename"},
        {tablebasesPath, "tablebases/path"},
    };
    for (const auto& t : texts)
        if (!Writable(t.setting.value))
            return t.where;
    return String();
}

} // namespace tarno_settings
