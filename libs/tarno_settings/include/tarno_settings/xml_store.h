#pragma once
// Builds indented XML text in memory, element by element.

#include <cstdint>

#include "tarno_support/growing_array.h"
#include "tarno_support/string.h"

namespace tarno_settings {

using tarno_support::String;

// Two blanks of indentation per open element; a start tag stays open for
// attributes until a child or text closes it with ">", an element without
// either ends as "<name .../>". Nothing is escaped or converted: callers
// keep double quotes and line breaks out of attribute values.
class XMLStore {
public:
    XMLStore();
    XMLStore(const XMLStore&) = delete;
    XMLStore& operator=(const XMLStore&) = delete;
    virtual ~XMLStore() = default;

    virtual void Reset();
    virtual void OpenElement(const String& name);
    virtual void AddAttribute(const String& name, bool value); // "yes" / "no"
    virtual void AddAttribute(const String& name, std::uint32_t value);
    virtual void AddAttribute(const String& name, std::int32_t value);
    virtual void AddAttribute(const String& name, std::int64_t value);
    virtual void AddAttribute(const String& name, const char* value);
    virtual void AddAttribute(const String& name, const String& value);
    virtual void AddText(std::int32_t value);
    virtual void AddText(const String& text);
    // Closing with no element open does nothing.
    virtual void CloseElement();
    // Inserts the other store's text, indented by the current depth.
    virtual void AddStore(const XMLStore& other);
    // Writes the XML declaration, the optional stylesheet instruction and the
    // text through a temporary file that replaces path; false (and no file)
    // when that fails.
    virtual bool WriteFile(const String& path, const char* stylesheet) const;

    const char* Text() const { return text_.Data(); }
    std::int32_t Length() const { return text_.count - 1; }
    std::int32_t Depth() const { return depth_; }

private:
    void Insert(const char* text, std::int32_t length, std::int32_t blanks);
    void Insert(const char* text, std::int32_t blanks = 0);
    void CloseStartTag();

    std::int32_t position_ = 0;
    std::int32_t depth_ = 0;
    bool startTagOpen_ = false;
    tarno_support::GrowingArray<unsigned int> startOffsets_{10, 10};
    tarno_support::GrowingArray<char> text_; // the text and one zero byte
};

} // namespace tarno_settings
