#include "tarno_support/errors.h"

#include <mutex>

#include "tarno_support/xml_tree.h"

namespace tarno_support {

namespace {

// Lookups record path prefixes in the tree, so threads take turns.
std::mutex& TextMutex()
{
    static std::mutex mutex;
    return mutex;
}

String& Language()
{
    static String language;
    return language;
}

bool IsKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '.' || c == '_';
}

} // namespace

XMLTree& TextTree()
{
    static XMLTree tree;
    return tree;
}

void SetTextLanguage(const String& language)
{
    std::lock_guard lock(TextMutex());
    Language() = language;
}

String TextLanguage()
{
    std::lock_guard lock(TextMutex());
    return Language();
}

String LookupLocalText(const String& section, const String& key, const String& language)
{
    String path = String("//TarnoGUI/section[@name=\"") + section + "\"]/entry[@name=\"" + key +
        "\" and @language=\"" + language + "\"]/@text";
    return TextTree().GetString(path, "");
}

String GetLocalText(const String& section, const String& key)
{
    std::lock_guard lock(TextMutex());
    const String& language = Language();
    try {
        String text = LookupLocalText(section, key, language);
        if (text.IsEmpty() && section != "global")
            text = LookupLocalText("global", key, language);
        if (text.IsEmpty() && language != "english")
            text = LookupLocalText(section, key, "english");
        if (text.IsEmpty() && section != "global" && language != "english")
            text = LookupLocalText("global", key, "english");
        if (text.IsEmpty())
            text = String("<") + key + ":" + section + ">";
        return text;
    } catch (const String& error) {
        return error;
    }
}

String TranslateText(const String& section, const String& key)
{
    for (std::int32_t i = 0; i < key.Length(); ++i)
        if (!IsKeyChar(key[i]))
            return key;
    return GetLocalText(section, key);
}

String InternalError::GetText() const
{
    String message = TranslateText("Error", "InternalError");
    if (!where_.IsEmpty())
        message += String(" ") + TranslateText("Error", where_);
    if (!what_.IsEmpty())
        message += String("\n") + TranslateText("Error", what_) + ": " + what_;
    return message;
}

} // namespace tarno_support
