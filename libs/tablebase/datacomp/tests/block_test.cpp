#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"
#include "tools/bit_writer.h"
#include "tools/huffman.h"

namespace TABLEBASE_NS {
namespace {

using namespace test_support;
using Bytes = std::vector<std::uint8_t>;

struct HandBlock {
  Bytes stored;
  std::size_t decodedLength;
};

Bytes FileWith(const Bytes& codeLengthSection, const std::array<std::uint32_t, 24>& distances,
               const std::vector<HandBlock>& blocks) {
  tools::Container c;
  c.distances = distances;
  c.codeLengthSection = codeLengthSection;
  for (const HandBlock& b : blocks) c.blocks.push_back({Bytes(b.decodedLength, 0), b.stored});
  return tools::WriteContainer(c);
}

// Reads and decodes one block of an opened file into a buffer of the block's
// length plus the slack.
struct BlockReader {
  explicit BlockReader(const Bytes& bytes) : file(bytes) {
    EXPECT_EQ(DatacompOpen(&info, file.get()), 0);
    EXPECT_EQ(DatacompAllocBlockState(&state), 0);
  }
  int Read(std::uint32_t block) {
    output.assign(info->DecodedLength(block) + kDatacompOutputSlack, 0xEE);
    if (int error = DatacompInitBlockState(state.get(), output.data())) return error;
    return DatacompReadBlock(state.get(), info.get(), file.get(), block);
  }
  int Decode() { return DatacompDecodeBlock(info.get(), state.get(), output.data() + state->decodedLength); }
  Bytes Decoded() const { return Bytes(output.begin(), output.begin() + state->decodedLength); }

  tools::MemoryFile file;
  std::unique_ptr<DatacompFileInfo> info;
  std::unique_ptr<DatacompBlockState> state;
  Bytes output;
};

TEST(DatacompDecodeBlock, NineteenByteExample) {
  const Bytes section = {0x04, 0x05, 0x1E, 0x62, 0x79, 0xE7, 0x9E, 0x1A,
                         0x04, 0x04, 0x78, 0xA0, 0x2D, 0x4B, 0xDA, 0xBC};
  std::array<std::uint32_t, 24> distances{};
  distances[1] = 2;
  BlockReader reader(FileWith(section, distances, {{{0x5E, 0x00, 0x00, 0x00}, 19}}));
  ASSERT_EQ(reader.Read(0), 0);
  ASSERT_EQ(reader.Decode(), 0);
  Bytes expected;
  for (int i = 0; i < 19; ++i) expected.push_back(i % 2 ? 66 : 65);
  EXPECT_EQ(reader.Decoded(), expected);
}

// A main code in which every symbol is 10 bits long, so any stream can be written.
struct FlatCode {
  std::vector<std::uint8_t> lengths = std::vector<std::uint8_t>(1024, 10);
  tools::BitWriter bits;
  FlatCode& Literal(char c) {
    bits.Write(static_cast<std::uint8_t>(c), 10);
    return *this;
  }
  FlatCode& Match(int slot, int code, std::uint32_t extra = 0, int extraBits = 0) {
    bits.Write(static_cast<std::uint32_t>(256 + slot * 32 + code), 10);
    bits.Write(extra, extraBits);
    return *this;
  }
};

std::array<std::uint32_t, 24> TestDistances() {
  std::array<std::uint32_t, 24> d{};
  d[0] = 1;
  d[1] = 2;
  d[2] = 3;
  d[3] = 100;
  d[4] = 0;
  d[5] = 20;
  return d;
}

std::string Repeat(const std::string& pattern, std::size_t length) {
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s += pattern[i % pattern.size()];
  return s;
}

FlatCode Twenty() {
  FlatCode stream;
  for (char c : std::string("abcdefghijklmnopqrst")) stream.Literal(c);
  return stream;
}

TEST(DatacompDecodeBlock, LiteralsAndMatches) {
  struct Case {
    const char* what;
    FlatCode stream;
    std::string expected;
    std::uint32_t pending;
  };
  const std::vector<Case> cases = {
      {"distance 1, length 10", FlatCode().Literal('a').Match(0, 9), std::string(11, 'a'), 0},
      {"length 1 then a literal", FlatCode().Literal('a').Literal('b').Match(1, 0).Literal('z'), "abaz", 0},
      {"length 4 overlapping", FlatCode().Literal('a').Literal('b').Match(1, 3).Literal('z'), "abababz", 0},
      {"code 15, extra 0: 16", FlatCode().Literal('x').Match(0, 15, 0, 1), std::string(17, 'x'), 0},
      {"code 15, extra 1: 17 cut at the end", FlatCode().Literal('x').Literal('y').Match(1, 15, 1, 1), "xyxyxyxyxy", 9},
      {"code 16, extra 3: 21", FlatCode().Literal('a').Literal('b').Literal('c').Match(2, 16, 3, 2),
       "abcabcabcabcabcabcabcabc", 0},
      {"distance 3, length 77", FlatCode().Literal('a').Literal('b').Literal('c').Match(2, 19, 31, 5).Literal('!'),
       Repeat("abc", 80) + "!", 0},
      {"distance 20, length 77", Twenty().Match(5, 19, 31, 5), Repeat("abcdefghijklmnopqrst", 97), 0},
  };
  for (const Case& c : cases) {
    BlockReader reader(FileWith(tools::CodeLengthSection(c.stream.lengths), TestDistances(),
                                {{c.stream.bits.bytes(), c.expected.size()}}));
    ASSERT_EQ(reader.Read(0), 0) << c.what;
    ASSERT_EQ(reader.Decode(), 0) << c.what;
    EXPECT_EQ(reader.Decoded(), Bytes(c.expected.begin(), c.expected.end())) << c.what;
    EXPECT_EQ(reader.state->pendingCopy, c.pending) << c.what;
  }
}

TEST(DatacompDecodeBlock, LengthCode31WithZeroExtraBits) {
  FlatCode stream;
  stream.Literal('q').Match(0, 31, 0, 17).Literal('r');
  BlockReader reader(FileWith(tools::CodeLengthSection(stream.lengths), TestDistances(),
                              {{stream.bits.bytes(), 8192}}));
  ASSERT_EQ(reader.Read(0), 0);
  ASSERT_EQ(reader.Decode(), 0);
  EXPECT_EQ(reader.Decoded(), Bytes(8192, 'q'));
  EXPECT_EQ(reader.state->pendingCopy, 131086u - 8191u);
}

TEST(DatacompDecodeBlock, RefusesCorruptStreams) {
  struct Case {
    const char* what;
    FlatCode stream;
    std::size_t decodedLength;
    int error;
  };
  const std::vector<Case> cases = {
      {"match before the output start", FlatCode().Literal('a').Match(3, 2), 10, kDatacompDecodeBadMatch},
      {"match as the first symbol", FlatCode().Match(0, 5), 10, kDatacompDecodeBadMatch},
      {"distance 0", FlatCode().Literal('a').Match(4, 0), 10, kDatacompDecodeBadMatch},
      {"stream shorter than its block", FlatCode().Literal('a').Literal('b'), 20, kDatacompDecodePastStream},
  };
  for (const Case& c : cases) {
    BlockReader reader(FileWith(tools::CodeLengthSection(c.stream.lengths), TestDistances(),
                                {{c.stream.bits.bytes(), c.decodedLength}}));
    ASSERT_EQ(reader.Read(0), 0) << c.what;
    EXPECT_EQ(reader.Decode(), c.error) << c.what;
  }
}

TEST(DatacompDecodeBlock, BlockStoredWholeIsCompleteAfterTheRead) {
  const Bytes data = PatternData(8192 + 300, 11);
  tools::CompressorOptions options;
  options.storeWhole = {0, 1};
  const auto compressed = tools::CompressFile(data, options);
  ASSERT_EQ(compressed.storedWholeBlocks, 2u);
  BlockReader reader(compressed.bytes);
  for (std::uint32_t block : {0u, 1u}) {
    ASSERT_EQ(reader.Read(block), 0);
    EXPECT_EQ(reader.state->cursor, reader.output.data() + reader.state->decodedLength);
    EXPECT_EQ(reader.Decoded(), Bytes(data.begin() + 8192 * block, data.begin() + std::min<std::size_t>(data.size(), 8192 * (block + 1))));
    EXPECT_EQ(reader.Decode(), 0);
  }
}

TEST(DatacompDecodeBlock, CodesThatReadNoBits) {
  // A single symbol of length 1, and the all-zero code of a leading 1 bit.
  std::vector<std::uint8_t> single(1024, 0);
  single['A'] = 1;
  const struct {
    Bytes section;
    std::uint8_t value;
  } cases[] = {{tools::CodeLengthSection(single), 'A'}, {Bytes{0x80}, 0}};
  for (const auto& c : cases) {
    BlockReader reader(FileWith(c.section, TestDistances(), {{{0xFF}, 8192}, {{0xFF}, 77}}));
    for (std::uint32_t block : {0u, 1u}) {
      ASSERT_EQ(reader.Read(block), 0);
      ASSERT_EQ(reader.Decode(), 0);
      EXPECT_EQ(reader.Decoded(), Bytes(block ? 77 : 8192, c.value));
      EXPECT_EQ(reader.state->inputCursor, 4u);  // only the reader's start
    }
  }
}

TEST(DatacompDecodeBlock, DecodingInStepsGivesTheSameBytes) {
  const Bytes data = PatternData(3 * 8192);
  const auto compressed = tools::CompressFile(data);
  ASSERT_GT(compressed.matches, 0u);
  BlockReader reader(compressed.bytes);
  for (std::uint32_t block = 0; block < 3; ++block) {
    ASSERT_EQ(reader.Read(block), 0);
    for (std::size_t end : {1, 2, 100, 101, 4000, 8191, 8192}) {
      ASSERT_EQ(DatacompDecodeBlock(reader.info.get(), reader.state.get(), reader.output.data() + end), 0);
      EXPECT_GE(reader.state->cursor, reader.output.data() + end);
      EXPECT_TRUE(std::equal(reader.output.begin(), reader.output.begin() + end, data.begin() + 8192 * block)) << end;
    }
  }
}

TEST(DatacompBlockState, ArgumentAndReadErrors) {
  const auto compressed = tools::CompressFile(PatternData(2 * 8192));
  BlockReader reader(compressed.bytes);
  EXPECT_EQ(DatacompInitBlockState(nullptr, reader.output.data()), 0x35F07);
  EXPECT_EQ(DatacompAllocBlockState(nullptr), 0x37007);
  EXPECT_EQ(reader.Read(2), 0x38807);

  DatacompBlockState blank;
  EXPECT_EQ(DatacompReadBlock(&blank, reader.info.get(), reader.file.get(), 0), 0x38507);
  EXPECT_EQ(DatacompReadBlock(nullptr, reader.info.get(), reader.file.get(), 0), 0x38507);
  EXPECT_EQ(DatacompDecodeBlock(reader.info.get(), &blank, nullptr), kDatacompDecodeBadState);

  Bytes cut = compressed.bytes;
  cut.resize(cut.size() - 1);
  BlockReader shortFile(cut);
  EXPECT_EQ(shortFile.Read(0), 0);
  EXPECT_EQ(shortFile.Read(1), 0x39502);
  // A block that failed to read decodes to nothing, and so does a state
  // given a new output buffer but no block.
  EXPECT_EQ(shortFile.Decode(), 0);
  EXPECT_EQ(shortFile.state->cursor, shortFile.output.data());
  Bytes other(100);
  ASSERT_EQ(DatacompInitBlockState(reader.state.get(), other.data()), 0);
  EXPECT_EQ(DatacompDecodeBlock(reader.info.get(), reader.state.get(), other.data() + other.size()), 0);
  EXPECT_EQ(reader.state->cursor, other.data());
}

TEST(DatacompBlockState, AllocationIsCounted) {
  decompressionBytes = 100;
  std::unique_ptr<DatacompBlockState> state;
  ASSERT_EQ(DatacompAllocBlockState(&state), 0);
  EXPECT_EQ(decompressionBytes, 100u + 8256u);
  EXPECT_EQ(state->magic, kDatacompStateMagic);
  EXPECT_EQ(state->output, nullptr);
}

}  // namespace
}  // namespace TABLEBASE_NS
