#include "tarno_support/std_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace tarno_support {

namespace {

const char* ModeLetters(std::int32_t mode)
{
    switch (mode) {
    case 1: return "r";
    case 2: return "w";
    case 3: return "r+";
    case 4: case 5: case 6: case 7: return "w+";
    case 8: return "a+";
    default: return "";
    }
}

const char* KindLetter(std::int32_t kind)
{
    switch (kind) {
    case StdFile::kText: return "t";
    case StdFile::kBinary: return "b";
    default: return "";
    }
}

} // namespace

StdFile::~StdFile()
{
    if (stream_)
        std::fclose(stream_);
}

String StdFile::ModeText(std::int32_t kind, std::int32_t mode)
{
    return String(ModeLetters(mode)) + KindLetter(kind);
}

void StdFile::Fail(const char* what, int error) const
{
    throw String(what) + " \"" + name_ + "\"\n" + std::strerror(error);
}

bool StdFile::Open(const String& name, std::int32_t kind, std::int32_t mode)
{
    name_ = name;
    OpenCurrent(kind, mode);
    return true;
}

void StdFile::OpenCurrent(std::int32_t kind, std::int32_t mode)
{
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    // Without a mode letter or a kind letter the open fails on every platform.
    if (*ModeLetters(mode) == 0 || *KindLetter(kind) == 0)
        Fail("Cannot open file", EINVAL);
    errno = 0;
    stream_ = std::fopen(name_.Text(), ModeText(kind, mode).Text());
    if (!stream_)
        Fail("Cannot open file", errno ? errno : EINVAL);
}

void StdFile::Close()
{
    if (!stream_)
        return;
    std::FILE* stream = stream_;
    stream_ = nullptr;
    errno = 0;
    if (std::fclose(stream) != 0)
        Fail("Cannot close file", errno ? errno : EIO);
}

bool StdFile::IsEof() const
{
    return !stream_ || std::feof(stream_);
}

bool StdFile::IsError() const
{
    return !stream_ || std::ferror(stream_);
}

std::int32_t StdFile::Read(void* buffer, std::size_t itemSize, std::size_t count, std::size_t* itemsRead)
{
    if (itemsRead)
        *itemsRead = 0;
    if (IsError())
        return 1;
    errno = 0;
    std::size_t got = std::fread(buffer, itemSize, count, stream_);
    if (itemsRead)
        *itemsRead = got;
    if (std::ferror(stream_))
        Fail("Cannot read from file", errno ? errno : EIO);
    return 0;
}

std::size_t StdFile::Write(const void* buffer, std::size_t itemSize, std::size_t count)
{
    if (IsError())
        return 1;
    return std::fwrite(buffer, itemSize, count, stream_);
}

String StdFile::ReadLine()
{
    if (IsError())
        return String();
    char buffer[kMaxLine + 1];
    if (!std::fgets(buffer, sizeof buffer, stream_))
        return String();
    return String(static_cast<const char*>(buffer));
}

void StdFile::WriteLine(const String& text)
{
    if (IsError())
        return;
    errno = 0;
    std::size_t length = static_cast<std::size_t>(text.Length());
    if (std::fwrite(text.Text(), 1, length, stream_) != length || std::fputc('\n', stream_) == EOF)
        lastWriteError_ = errno ? errno : EIO;
}

void StdFile::ReadString(String& out)
{
    if (!stream_) {
        out = "";
        return;
    }
    std::int32_t n = ReadInt32();
    // The count includes the terminator; a count of 0 or below is the empty string.
    out = n > 0 ? ReadCounted(n - 1, n) : String();
}

std::int32_t StdFile::ReadInt32()
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    std::size_t got = 0;
    Read(bytes, 1, 4, &got);
    if (got != 4)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

String StdFile::ReadCounted(std::int32_t keep, std::int64_t count)
{
    std::vector<char> bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (count > 0 && !IsError() && !IsEof()) {
        std::size_t want = count < static_cast<std::int64_t>(kChunk) ? static_cast<std::size_t>(count) : kChunk;
        std::size_t old = bytes.size();
        bytes.resize(old + want);
        std::size_t got = 0;
        Read(bytes.data() + old, 1, want, &got);
        bytes.resize(old + got);
        count -= static_cast<std::int64_t>(got);
        if (got < want)
            break;
    }
    std::int32_t length = static_cast<std::int32_t>(bytes.size()) < keep ? static_cast<std::int32_t>(bytes.size()) : keep;
    return String(bytes.data(), length);
}

} // namespace tarno_support
