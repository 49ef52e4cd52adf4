#pragma once
// Owning byte string with exact allocation.

#include <cstdint>

namespace tarno_support {

class StdFile;

// Bytes before a terminating zero; no encoding is interpreted. Copies are deep.
// Thrown by value as the error of file operations and path queries.
class String {
public:
    String();
    String(const char* text); // null gives the empty string
    String(const char* bytes, std::int32_t length); // exactly length bytes
    String(const String& other);
    String(String&& other);
    explicit String(char c);
    explicit String(std::int32_t value);  // decimal, 32-bit
    explicit String(std::int64_t value);  // decimal, 64-bit
    explicit String(std::uint32_t value); // decimal, unsigned 32-bit
    explicit String(double value);        // six decimals
    virtual ~String();

    String& operator=(const char* text); // null assigns the empty string
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator+=(const char* text); // null appends nothing
    String& operator+=(const String& other);
    String operator+(const char* text) const;
    friend String operator+(const String& a, const String& b);

    // Byte comparison up to the first zero byte of either side; null compares as "".
    friend bool operator==(const String& a, const char* b);
    friend bool operator==(const String& a, const String& b) { return a == b.Text(); }

    const char* Text() const { return text_; }
    std::int32_t Length() const { return length_; }
    std::int32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return length_ == 0; }
    char operator[](std::int32_t i) const { return text_[i]; }
    char& operator[](std::int32_t i) { return text_[i]; }

    String& Trim();    // removes leading and trailing spaces (byte 32 only)
    String& ToLower(); // A-Z only
    String& Truncate(std::int32_t pos);
    String& Clear(std::int32_t size); // empty text, buffer of at least size bytes
    String SubString(std::int32_t from, std::int32_t to) const;
    std::int32_t CountFields(char sep) const;
    String GetField(std::int32_t n, char sep) const;

    // Record form: 32-bit little-endian length, the characters, a zero byte.
    void Write(StdFile& file) const;
    void Read(StdFile& file);

private:
    struct Adopt {};
    String(Adopt, char* buffer, std::int32_t length); // takes over an exact buffer
    void Assign(const char* text, std::int32_t length);
    void Append(const char* text, std::int32_t length);

    char* text_;
    std::int32_t length_;
    std::int32_t capacity_;
};

// Reads a decimal number the way "%ld" does (leading white space, a sign,
// digits, trailing text ignored) into a 32-bit value, saturating out-of-range
// input. False when no digit was read; value is then unchanged.
bool ParseLong(const char* text, std::int32_t& value);

} // namespace tarno_support
