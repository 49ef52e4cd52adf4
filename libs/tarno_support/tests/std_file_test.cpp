#include "tarno_support/std_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "testing/scratch_dir.h"

namespace {

using tarno_support::StdFile;
using tarno_support::String;
using TempDir = enginetest::ScratchDir;

TEST(StdFile, ModeTable)
{
    struct Case { int kind; int mode; const char* text; };
    const Case cases[] = {
        {0, 1, "rt"}, {1, 1, "rb"}, {0, 2, "wt"}, {1, 3, "r+b"}, {0, 4, "w+t"},
        {1, 7, "w+b"}, {1, 8, "a+b"}, {0, 9, "t"}, {2, 1, "r"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(StdFile::ModeText(c.kind, c.mode).Text(), c.text) << c.kind << '/' << c.mode;
}

TEST(StdFile, MissingFileThrowsNameAndSystemText)
{
    TempDir dir;
    String name(dir.file("missing.txt").c_str());
    StdFile file;
    try {
        file.Open(name, StdFile::kText, StdFile::kRead);
        FAIL() << "no error";
    } catch (const String& error) {
        String expected = String("Cannot open file \"") + name + "\"\n" + std::strerror(ENOENT);
        EXPECT_STREQ(error.Text(), expected.Text());
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsEof());
    EXPECT_TRUE(file.IsError());
    EXPECT_STREQ(file.ReadLine().Text(), "");
}

TEST(StdFile, UnknownModeOrKindFailsToOpen)
{
    TempDir dir;
    std::string path = dir.write("f", "x");
    for (auto [kind, mode] : {std::pair{0, 0}, std::pair{0, 9}, std::pair{2, 1}}) {
        StdFile file;
        EXPECT_THROW(file.Open(path.c_str(), kind, mode), String);
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(StdFile, BinaryWriteIsByteForByte)
{
    TempDir dir;
    String name(dir.file("b.bin").c_str());
    StdFile file;
    file.Open(name, StdFile::kBinary, StdFile::kWrite);
    const char bytes[] = "a\r\nb\n\0z";
    EXPECT_EQ(file.Write(bytes, 1, sizeof bytes - 1), sizeof bytes - 1);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(TempDir::read(name.Text()), std::string(bytes, sizeof bytes - 1));
}

TEST(StdFile, ReadAndWriteRefuseWhenNothingIsOpen)
{
    StdFile file;
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 1, 4), 1);
    EXPECT_EQ(file.Write("x", 1, 1), 1u);
    file.WriteLine("x"); // no throw, no stream
    file.Close();        // closing nothing is fine
    String s("keep");
    file.ReadString(s);
    EXPECT_STREQ(s.Text(), "");
}

TEST(StdFile, ReadLineKeepsBreaksAndLastLineWithout)
{
    TempDir dir;
    std::string path = dir.write("t.txt", "one\r\ntwo\nlast");
    StdFile file;
    file.Open(path.c_str(), StdFile::kText, StdFile::kRead);
    EXPECT_STREQ(file.ReadLine().Text(), "one\r\n");
    EXPECT_STREQ(file.ReadLine().Text(), "two\n");
    EXPECT_STREQ(file.ReadLine().Text(), "last");
    EXPECT_TRUE(file.IsEof());
    EXPECT_STREQ(file.ReadLine().Text(), "");
}

TEST(StdFile, LongLinesComeInPieces)
{
    TempDir dir;
    std::string line(20005, 'x');
    std::string path = dir.write("long.txt", line + "\nend\n");
    StdFile file;
    file.Open(path.c_str(), StdFile::kText, StdFile::kRead);
    EXPECT_EQ(file.ReadLine().Length(), 9999);
    EXPECT_EQ(file.ReadLine().Length(), 9999);
    String last = file.ReadLine();
    EXPECT_EQ(last.Length(), 8);
    EXPECT_EQ(last[7], '\n');
    EXPECT_STREQ(file.ReadLine().Text(), "end\n");
}

TEST(StdFile, WriteLineAppendsLineFeed)
{
    TempDir dir;
    String name(dir.file("w.txt").c_str());
    StdFile file;
    file.Open(name, StdFile::kText, StdFile::kWrite);
    file.WriteLine("alpha");
    file.WriteLine("");
    file.Close();
    EXPECT_EQ(TempDir::read(name.Text()), "alpha\n\n");
    EXPECT_EQ(file.LastWriteError(), 0);
}

TEST(StdFile, WriteLineRecordsFailure)
{
    StdFile file;
    file.Open("/dev/full", StdFile::kBinary, StdFile::kWrite);
    setvbuf(file.Stream(), nullptr, _IONBF, 0);
    file.WriteLine("x");
    EXPECT_EQ(file.LastWriteError(), ENOSPC);
}

TEST(StdFile, TwoStringRecordForms)
{
    TempDir dir;
    String name(dir.file("s.bin").c_str());
    {
        StdFile out;
        out.Open(name, StdFile::kBinary, StdFile::kWrite);
        String("abc").Write(out);
        String().Write(out);
        out.Close();
    }
    EXPECT_EQ(TempDir::read(name.Text()), std::string("\x03\0\0\0abc\0\0\0\0\0\0", 13));

    StdFile in;
    in.Open(name, StdFile::kBinary, StdFile::kRead);
    String s("old");
    s.Read(in);
    EXPECT_STREQ(s.Text(), "abc");
    EXPECT_EQ(s.Length(), 3);
    s.Read(in);
    EXPECT_STREQ(s.Text(), "");
    in.Close();

    // ReadString's count includes the terminator.
    std::string path = dir.write("r.bin", std::string("\x04\0\0\0abc\0\0\0\0\0", 12));
    in.Open(path.c_str(), StdFile::kBinary, StdFile::kRead);
    in.ReadString(s);
    EXPECT_STREQ(s.Text(), "abc");
    EXPECT_EQ(s.Length(), 3);
    in.ReadString(s);
    EXPECT_STREQ(s.Text(), "");
}

TEST(StdFile, BogusCountsDoNotOverrunOrAllocateHugely)
{
    TempDir dir;
    // Negative count, then a count far beyond the file's end.
    std::string path = dir.write("bad.bin", std::string("\xff\xff\xff\xff\xff\xff\xff\x7f" "ab", 10));
    StdFile in;
    in.Open(path.c_str(), StdFile::kBinary, StdFile::kRead);
    String s("x");
    in.ReadString(s);
    EXPECT_STREQ(s.Text(), "");
    in.ReadString(s);
    EXPECT_STREQ(s.Text(), "ab");
    EXPECT_TRUE(in.IsEof());
}

} // namespace
