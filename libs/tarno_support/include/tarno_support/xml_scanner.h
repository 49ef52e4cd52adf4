#pragma once
// Token scanner of the XML reader; lives for one XMLTree::Load.

#include <cstdint>

#include "tarno_support/std_file.h"
#include "tarno_support/string.h"

namespace tarno_support {

// Tokens: runs of word characters (letters, digits, "_"), the punctuation
// tokens "-->", "/>", "</", "<?", "<!--", "<!", "?>", and any other single
// character. The current token is empty at the end of the input.
class XMLScanner : public StdFile {
public:
    // Opens the file for reading in text mode and scans the first token.
    void Open(const String& name);

    const String& Token() const { return token_; }
    bool AtEnd() const { return token_.IsEmpty(); }
    std::int32_t LinesRead() const { return linesRead_; }

    void NextToken();
    void SkipUntil(const char* token);
    void SkipSpecial(); // declarations, processing instructions, comments
    String NextElementName();
    String NextAttributeName();
    String AttributeValue();
    void SkipAttributeValue();
    void EndStartTag();
    void SkipToEndTag(const String& name);
    void SkipElement(const String& name);

private:
    void SkipBlanks();
    bool Is(const char* text) const { return token_ == text; }
    bool IsTagEnd() const { return Is("<") || Is(">") || Is("/>") || Is("</"); }

    String line_;
    std::int32_t position_ = 0;
    std::int32_t lineLength_ = 0;
    std::int32_t linesRead_ = 0;
    String token_;
};

} // namespace tarno_support
