#include "book/compressed_book.h"

#include <cerrno>
#include <cstring>

#include "book/book_iterator.h"
#include "book/book_moves.h"
#include "tarno_support/std_file.h"

namespace tarno {

namespace {

using tarno_support::String;

std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Parses the layout; every length and the count are checked against the
// bytes left, so a cut or malformed block keeps the records inside it.
void ParseBook(CompressedBook& book, const unsigned char* data, std::size_t size)
{
    book.type = "1";
    std::size_t at = 0;
    bool headerComplete = false;
    while (size - at >= 4) {
        std::uint32_t tag = ReadU32(data + at);
        at += 4;
        if (tag == 0) {
            headerComplete = true;
            break;
        }
        if (size - at < 4)
            break;
        std::uint32_t length = ReadU32(data + at);
        at += 4;
        if (length > size - at)
            break;
        std::int32_t keep = length > 0 ? static_cast<std::int32_t>(length - 1) : 0;
        String text(reinterpret_cast<const char*>(data + at), keep);
        at += length;
        switch (tag) {
        case 1: book.author = text; break;
        case 2: book.name = text; break;
        case 3: book.version = text; break;
        case 4: book.type = text; break;
        default: break; // other fields are skipped
        }
    }
    std::uint32_t count = 0;
    if (headerComplete && size - at >= 4) {
        count = ReadU32(data + at);
        at += 4;
    }
    std::size_t inside = (size - at) / 2;
    if (count > inside)
        count = static_cast<std::uint32_t>(inside);
    book.records.count = 0;
    book.records.Reserve(static_cast<std::int32_t>(count));
    for (std::uint32_t i = 0; i < count; ++i, at += 2)
        book.records[static_cast<std::int32_t>(i)] =
            static_cast<CompressedMove>(data[at] | data[at + 1] << 8);
    book.records.count = static_cast<std::int32_t>(count);
}

void PutText(std::vector<unsigned char>& out, std::uint32_t tag, const String& text)
{
    PutU32(out, tag);
    PutU32(out, static_cast<std::uint32_t>(text.Length()) + 1);
    out.insert(out.end(), text.Text(), text.Text() + text.Length());
    out.push_back(0);
}

} // namespace

void CompressedBook::LoadFromFile(const String& fileName)
{
    type = "1";
    tarno_support::StdFile file;
    try {
        file.Open(fileName, tarno_support::StdFile::kBinary, tarno_support::StdFile::kRead);
    } catch (const String&) {
        return; // the book stays as it was
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (;;) {
        std::size_t got = 0;
        file.Read(chunk, 1, sizeof chunk, &got);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ParseBook(*this, bytes.data(), bytes.size());
}

void CompressedBook::LoadFromImage(const unsigned char* data, std::size_t size)
{
    if (data == nullptr)
        return;
    ParseBook(*this, data, size);
}

std::vector<unsigned char> CompressedBook::ToBytes() const
{
    std::vector<unsigned char> out;
    out.reserve(64 + 2 * static_cast<std::size_t>(records.count));
    PutText(out, 1, author);
    PutText(out, 2, name);
    PutText(out, 3, version);
    PutText(out, 4, type);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(records.count));
    for (std::int32_t i = 0; i < records.count; ++i) {
        out.push_back(static_cast<unsigned char>(records[i] & 0xff));
        out.push_back(static_cast<unsigned char>(records[i] >> 8));
    }
    return out;
}

void CompressedBook::SaveToFile(const String& fileName)
{
    type = "2";
    std::vector<unsigned char> bytes = ToBytes();
    tarno_support::StdFile file;
    file.Open(fileName, tarno_support::StdFile::kBinary, tarno_support::StdFile::kWrite);
    if (file.Write(bytes.data(), 1, bytes.size()) != bytes.size())
        throw String("Cannot write to file \"") + fileName + "\"\n" + std::strerror(errno ? errno : EIO);
    file.Close();
}

StdMove CompressedBook::GetBookMove(const GenPosition& position) const
{
    CompressedBookIterator it(*this);
    it.Find(position);
    if (it.atEnd)
        return 0;
    int index = it.ChooseWeighted();
    return index < 0 ? 0 : DecodeBookMove(position, RecordCode(records[index]));
}

StdMove CompressedBook::GetBookMoveAvoiding(const GenPosition& position, const MoveList& avoid) const
{
    CompressedBookIterator it(*this);
    it.Find(position);
    if (it.atEnd)
        return 0;
    int index = it.ChooseWeightedAvoiding(position, avoid);
    return index < 0 ? 0 : DecodeBookMove(position, RecordCode(records[index]));
}

} // namespace tarno
