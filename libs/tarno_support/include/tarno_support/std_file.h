#pragma once
// Buffered file with a table of open modes; failures throw a String.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tarno_support/string.h"

namespace tarno_support {

class StdFile {
public:
    // Open kinds.
    static constexpr std::int32_t kText = 0;
    static constexpr std::int32_t kBinary = 1;
    // Open modes: 1 "r", 2 "w", 3 "r+", 4-7 "w+", 8 "a+".
    static constexpr std::int32_t kRead = 1;
    static constexpr std::int32_t kWrite = 2;
    static constexpr std::int32_t kReadWrite = 3;
    static constexpr std::int32_t kReadWriteTruncate = 4;
    static constexpr std::int32_t kReadAppend = 8;
    // Longest piece ReadLine returns.
    static constexpr std::int32_t kMaxLine = 9999;

    StdFile() = default;
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;
    ~StdFile(); // closes; a failure is not reported

    // The fopen mode text of a kind and mode; empty letters for unknown ones.
    static String ModeText(std::int32_t kind, std::int32_t mode);

    // Stores the name and opens it. Throws "Cannot open file \"name\"\n<system text>".
    bool Open(const String& name, std::int32_t kind, std::int32_t mode);
    void OpenCurrent(std::int32_t kind, std::int32_t mode);
    // Throws "Cannot close file \"name\"\n<system text>" when closing fails.
    void Close();

    bool IsOpen() const { return stream_ != nullptr; }
    bool IsEof() const;   // also true when nothing is open
    bool IsError() const; // also true when nothing is open

    // 1 without reading when IsError(); else reads up to count items and
    // returns 0. Throws "Cannot read from file ..." when the stream fails.
    std::int32_t Read(void* buffer, std::size_t itemSize, std::size_t count, std::size_t* itemsRead = nullptr);
    // 1 without writing when IsError(); else the number of items written.
    std::size_t Write(const void* buffer, std::size_t itemSize, std::size_t count);

    // Next line with its line break, in pieces of at most kMaxLine characters;
    // empty at the end, on error or when nothing is open.
    String ReadLine();
    // Writes text and a line feed unless IsError(); a failure is recorded
    // in LastWriteError(), never thrown.
    void WriteLine(const String& text);
    // Reads a signed 32-bit little-endian number; 0 when fewer than 4 bytes remain.
    std::int32_t ReadInt32();
    // Reads a string whose 32-bit little-endian count includes the terminator.
    void ReadString(String& out);
    // Reads count bytes (fewer at the end of the file) and keeps the first
    // `keep` of them. Memory grows with the bytes actually read.
    String ReadCounted(std::int32_t keep, std::int64_t count);

    const String& Name() const { return name_; }
    std::int32_t LastWriteError() const { return lastWriteError_; }
    std::FILE* Stream() { return stream_; }

private:
    [[noreturn]] void Fail(const char* what, int error) const;

    String name_;
    std::FILE* stream_ = nullptr;
    std::int32_t lastWriteError_ = 0;
};

} // namespace tarno_support
