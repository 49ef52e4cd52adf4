#pragma once
// Exception classes and the lookup of localised texts.

#include "tarno_support/string.h"

namespace tarno_support {

class XMLTree;

// Base of the library's exception classes; thrown and caught by value.
class AnyError {
public:
    virtual ~AnyError() = default;
    virtual String GetText() const = 0;
};

// A broken internal condition: where it happened and what failed.
class InternalError : public AnyError {
public:
    InternalError(const String& where, const String& what) : where_(where), what_(what) {}

    // "<InternalError>" text, " " and the where text, then a line feed, the
    // what text, ": " and what itself (parts left out when empty).
    String GetText() const override;

    const String& Where() const { return where_; }
    const String& What() const { return what_; }

private:
    String where_;
    String what_;
};

// The program's text tree (TarnoGUI/section[@name]/entry[@name, @language,
// @text]) and language; both empty at start.
XMLTree& TextTree();
void SetTextLanguage(const String& language);
String TextLanguage();

// The key itself when it holds anything but letters, blanks, "." and "_";
// otherwise GetLocalText.
String TranslateText(const String& section, const String& key);
// The text in the language, else in section "global", else in English, else
// "<key:section>". Never throws: a malformed lookup gives the error's text.
String GetLocalText(const String& section, const String& key);
// The text attribute of the entry, or the empty string. Throws a String
// when the section or key breaks the lookup path.
String LookupLocalText(const String& section, const String& key, const String& language);

} // namespace tarno_support
