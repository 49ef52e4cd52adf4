#include "tarno_settings/xml_store.h"

#include <cstring>

#include "tarno_settings/file_replace.h"

namespace tarno_settings {

XMLStore::XMLStore()
{
    Reset();
    startOffsets_.SetAt(0, 0);
}

void XMLStore::Reset()
{
    position_ = 0;
    depth_ = 0;
    startTagOpen_ = false;
    text_.count = 0;
    text_.SetAt(0, '\0');
}

void XMLStore::Insert(const char* text, std::int32_t length, std::int32_t blanks)
{
    std::int32_t added = blanks + length;
    if (added <= 0)
        return;
    std::int32_t oldCount = text_.count; // includes the zero byte
    text_.Reserve(oldCount + added);
    char* data = text_.Data();
    std::memmove(data + position_ + added, data + position_, static_cast<std::size_t>(oldCount - position_));
    std::memset(data + position_, ' ', static_cast<std::size_t>(blanks));
    std::memcpy(data + position_ + blanks, text, static_cast<std::size_t>(length));
    text_.count = oldCount + added;
    position_ += added;
}

void XMLStore::Insert(const char* text, std::int32_t blanks)
{
    Insert(text, static_cast<std::int32_t>(std::strlen(text)), blanks);
}

void XMLStore::CloseStartTag()
{
    if (startTagOpen_) {
        Insert(">\n");
        startTagOpen_ = false;
    }
}

void XMLStore::OpenElement(const String& name)
{
    if (depth_ > 0)
        CloseStartTag();
    Insert("<", 2 * depth_);
    startOffsets_.SetAt(depth_, static_cast<unsigned int>(position_));
    Insert(name.Text(), name.Length(), 0);
    ++depth_;
    startTagOpen_ = true;
}

void XMLStore::AddAttribute(const String& name, bool value)
{
    AddAttribute(name, value ? "yes" : "no");
}

void XMLStore::AddAttribute(const String& name, std::uint32_t value)
{
    AddAttribute(name, String(value));
}

void XMLStore::AddAttribute(const String& name, std::int32_t value)
{
    AddAttribute(name, String(value));
}

void XMLStore::AddAttribute(const String& name, std::int64_t value)
{
    AddAttribute(name, String(value));
}

void XMLStore::AddAttribute(const String& name, const char* value)
{
    AddAttribute(name, String(value));
}

void XMLStore::AddAttribute(const String& name, const String& value)
{
    Insert(" ");
    Insert(name.Text(), name.Length(), 0);
    Insert("=\"");
    Insert(value.Text(), value.Length(), 0);
    Insert("\"");
}

void XMLStore::AddText(std::int32_t value)
{
    AddText(String(value));
}

void XMLStore::AddText(const String& text)
{
    CloseStartTag();
    Insert(text.Text(), text.Length(), 2 * depth_);
    Insert("\n");
}

void XMLStore::CloseElement()
{
    if (depth_ == 0)
        return;
    --depth_;
    if (startTagOpen_) {
        Insert("/>\n");
        startTagOpen_ = false;
        return;
    }
    Insert("</", 2 * depth_);
    const char* data = text_.Data();
    std::int32_t start = static_cast<std::int32_t>(startOffsets_[depth_]);
    std::int32_t end = start;
    while (end < text_.count - 1 && data[end] != ' ' && data[end] != '>')
        ++end;
    String name(data + start, end - start); // copied: the insert may move the buffer
    Insert(name.Text(), name.Length(), 0);
    Insert(">\n");
}

void XMLStore::AddStore(const XMLStore& other)
{
    if (other.Length() > 0)
        Insert(other.Text(), other.Length(), 2 * depth_);
}

bool XMLStore::WriteFile(const String& path, const char* stylesheet) const
{
    String content("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    if (stylesheet)
        content += String("<?xml-stylesheet type=\"text/xsl\" href=\"") + stylesheet + "\" ?>\n";
    content += String(Text(), Length());
    return ReplaceFileContent(path, content.Text(), static_cast<std::size_t>(content.Length()));
}

} // namespace tarno_settings
