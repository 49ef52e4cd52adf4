#include "tarno_support/string.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "tarno_support/std_file.h"

namespace tarno_support {

namespace {

char* AllocateText(std::int32_t bytes)
{
    char* buffer = new char[bytes];
    buffer[0] = 0;
    return buffer;
}

std::int32_t TextLength(const char* text)
{
    if (!text)
        return 0;
    std::size_t n = std::strlen(text);
    return n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1)
        ? std::numeric_limits<std::int32_t>::max() - 1
        : static_cast<std::int32_t>(n);
}

template <class Int>
String DecimalText(Int value)
{
    char digits[40];
    auto result = std::to_chars(digits, digits + sizeof digits - 1, value);
    *result.ptr = 0;
    return String(static_cast<const char*>(digits));
}

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

String::String() : text_(AllocateText(1)), length_(0), capacity_(1) {}

String::String(const char* text) : text_(nullptr), length_(TextLength(text)), capacity_(length_ + 1)
{
    text_ = AllocateText(capacity_);
    if (length_)
        std::memcpy(text_, text, static_cast<std::size_t>(length_));
    text_[length_] = 0;
}

String::String(const char* bytes, std::int32_t length) : String()
{
    if (bytes && length > 0)
        Assign(bytes, length);
}

String::String(const String& other) : text_(AllocateText(other.length_ + 1)), length_(other.length_), capacity_(other.length_ + 1)
{
    std::memcpy(text_, other.text_, static_cast<std::size_t>(length_) + 1);
}

String::String(String&& other) : String()
{
    std::swap(text_, other.text_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}

String::String(char c) : text_(AllocateText(2)), length_(1), capacity_(2)
{
    text_[0] = c;
    text_[1] = 0;
}

String::String(std::int32_t value) : String(DecimalText(value)) {}
String::String(std::int64_t value) : String(DecimalText(value)) {}
String::String(std::uint32_t value) : String(DecimalText(value)) {}

String::String(double value) : String()
{
    int n = std::snprintf(nullptr, 0, "%f", value);
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::snprintf(buffer.data(), buffer.size(), "%f", value);
        Assign(buffer.data(), n);
    }
}

String::String(Adopt, char* buffer, std::int32_t length) : text_(buffer), length_(length), capacity_(length + 1) {}

String::~String()
{
    delete[] text_;
}

void String::Assign(const char* text, std::int32_t length)
{
    if (capacity_ < length + 1) {
        char* buffer = AllocateText(length + 1);
        std::memcpy(buffer, text, static_cast<std::size_t>(length));
        delete[] text_;
        text_ = buffer;
        capacity_ = length + 1;
    } else {
        std::memmove(text_, text, static_cast<std::size_t>(length));
    }
    length_ = length;
    text_[length_] = 0;
}

void String::Append(const char* text, std::int32_t length)
{
    if (length <= 0)
        return;
    std::int32_t needed = length_ + length;
    if (capacity_ < needed + 1) {
        char* buffer = AllocateText(needed + 1);
        std::memcpy(buffer, text_, static_cast<std::size_t>(length_));
        std::memcpy(buffer + length_, text, static_cast<std::size_t>(length)); // text may be our own
        delete[] text_;
        text_ = buffer;
        capacity_ = needed + 1;
    } else {
        std::memmove(text_ + length_, text, static_cast<std::size_t>(length));
    }
    length_ = needed;
    text_[length_] = 0;
}

String& String::operator=(const char* text)
{
    Assign(text ? text : "", TextLength(text));
    return *this;
}

String& String::operator=(const String& other)
{
    if (this != &other)
        Assign(other.text_, other.length_);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        std::swap(text_, other.text_);
        std::swap(length_, other.length_);
        std::swap(capacity_, other.capacity_);
    }
    return *this;
}

String& String::operator+=(const char* text)
{
    Append(text, TextLength(text));
    return *this;
}

String& String::operator+=(const String& other)
{
    Append(other.text_, other.length_);
    return *this;
}

String String::operator+(const char* text) const
{
    return *this + String(text);
}

String operator+(const String& a, const String& b)
{
    std::int32_t length = a.length_ + b.length_;
    char* buffer = AllocateText(length + 1);
    std::memcpy(buffer, a.text_, static_cast<std::size_t>(a.length_));
    std::memcpy(buffer + a.length_, b.text_, static_cast<std::size_t>(b.length_));
    buffer[length] = 0;
    return String(String::Adopt{}, buffer, length);
}

bool operator==(const String& a, const char* b)
{
    return std::strcmp(a.text_, b ? b : "") == 0;
}

String& String::Trim()
{
    std::int32_t start = 0;
    while (start < length_ && text_[start] == ' ')
        ++start;
    std::int32_t end = length_;
    while (end > start && text_[end - 1] == ' ')
        --end;
    std::memmove(text_, text_ + start, static_cast<std::size_t>(end - start));
    length_ = end - start;
    text_[length_] = 0;
    return *this;
}

String& String::ToLower()
{
    for (std::int32_t i = 0; i < length_; ++i)
        if (text_[i] >= 'A' && text_[i] <= 'Z')
            text_[i] = static_cast<char>(text_[i] - 'A' + 'a');
    return *this;
}

String& String::Truncate(std::int32_t pos)
{
    length_ = Clamp(pos, 0, length_);
    text_[length_] = 0;
    return *this;
}

String& String::Clear(std::int32_t size)
{
    if (size < 1)
        size = 1;
    if (capacity_ < size) {
        char* buffer = AllocateText(size);
        delete[] text_;
        text_ = buffer;
        capacity_ = size;
    }
    length_ = 0;
    text_[0] = 0;
    return *this;
}

String String::SubString(std::int32_t from, std::int32_t to) const
{
    from = Clamp(from, 0, length_);
    to = Clamp(to, 0, length_);
    std::int32_t count = to > from ? to - from : 0;
    char* buffer = AllocateText(count + 1);
    std::memcpy(buffer, text_ + from, static_cast<std::size_t>(count));
    buffer[count] = 0;
    return String(Adopt{}, buffer, count);
}

std::int32_t String::CountFields(char sep) const
{
    if (length_ == 0)
        return 0;
    std::int32_t fields = 1;
    for (std::int32_t i = 1; i < length_; ++i)
        if (text_[i] == sep)
            ++fields;
    return fields;
}

String String::GetField(std::int32_t n, char sep) const
{
    std::int32_t i = 0;
    std::int32_t seen = 0;
    while (i < length_ && seen < n) {
        if (text_[i] == sep)
            ++seen;
        ++i;
    }
    if (i < length_ && text_[i] == sep)
        ++i;
    if (i >= length_)
        return String();
    std::int32_t end = i + 1;
    while (end < length_ && text_[end] != sep)
        ++end;
    return SubString(i, end);
}

void String::Write(StdFile& file) const
{
    if (file.IsError())
        return;
    std::uint32_t n = static_cast<std::uint32_t>(length_);
    unsigned char bytes[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                              static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    file.Write(bytes, 1, 4);
    file.Write(text_, 1, static_cast<std::size_t>(length_) + 1);
}

void String::Read(StdFile& file)
{
    std::int32_t length = file.ReadInt32();
    if (length < 0)
        length = 0;
    *this = file.ReadCounted(length, static_cast<std::int64_t>(length) + 1);
}

bool ParseLong(const char* text, std::int32_t& value)
{
    if (!text)
        return false;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    std::int64_t magnitude = 0;
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            magnitude = limit;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace tarno_support
