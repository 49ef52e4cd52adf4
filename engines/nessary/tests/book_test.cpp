// Opening books: the record and file format, loading, lookups, the move chooser with
// both books, the style-book conversion, and the books seen through the program.
#include "book/opening_book.h"
#include "moves/make_move.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/time_control.h"
#include "test_util.h"

#include <gtest/gtest.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <climits>
#include <map>
#include <regex>
#include <vector>

namespace nessary::test {
namespace {

using enginetest::EngineProcess;
using enginetest::Milliseconds;
using enginetest::ScratchDir;

// 33 key bytes written straight from the board by the file format's rule, kept apart
// from the engine's own key code.
struct TestRecord {
    std::vector<uint8_t> key;  // 32 square bytes and the side
    uint8_t category = 0;
    int32_t weight = 0;
};

std::vector<uint8_t> keyOfBoard() {
    std::vector<uint8_t> key;
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 1; file <= 8; file += 2) {
            const int low = board.squares[squareOf(file, rank)].code;
            const int high = board.squares[squareOf(file + 1, rank)].code;
            key.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    key.push_back(static_cast<uint8_t>(board.sideToMove));
    return key;
}

// The position after `move` from the current one.
TestRecord after(const std::string& move, int32_t weight, uint8_t category = 0) {
    EXPECT_TRUE(MakeMoveFromText(move)) << move;
    TestRecord r{keyOfBoard(), category, weight};
    UndoMove();
    return r;
}

bool signedLess(const TestRecord& a, const TestRecord& b) {
    return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                        [](uint8_t x, uint8_t y) { return int8_t(x) < int8_t(y); });
}

void putLittleEndian(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// A whole book file: count, header record, records in signed key order.
std::string bookFile(std::vector<TestRecord> records) {
    std::sort(records.begin(), records.end(), signedLess);
    std::string out;
    putLittleEndian(out, static_cast<uint32_t>(records.size() + 1));
    std::string header = kBookHeaderText;
    header.resize(kBookRecordBytes, '\0');
    out += header;
    for (const TestRecord& r : records) {
        out.append(r.key.begin(), r.key.end());
        out += static_cast<char>(r.category);
        out += std::string(2, '\0');
        putLittleEndian(out, static_cast<uint32_t>(r.weight));
    }
    return out;
}

class BookTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SeedBookRandom(12345);
    }
    void TearDown() override {
        mainBookStream.close();
        styleBookStream.close();
    }
    void loadMain(const std::vector<TestRecord>& records) {
        folder.write("main.book", bookFile(records));
        engineState.mainBookBytes = LoadBook(folder.file("main.book"), mainBookStream, true);
    }
    void loadStyle(const std::vector<TestRecord>& records) {
        folder.write("style.book", bookFile(records));
        engineState.styleBookBytes = LoadBook(folder.file("style.book"), styleBookStream, true);
    }
    // The chooser on White's legal moves of the start position; the printed list and the result.
    std::vector<Move> choose(std::string* printed = nullptr) {
        ScoredMove list[kMoveListSize];
        ScoredMove* end = GenerateMovesWhite(list, 0, 0);
        ::testing::internal::CaptureStdout();
        end = ChooseBookMoveWhite(list, end);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        std::vector<Move> moves;
        for (ScoredMove* p = list; p != end; ++p) moves.push_back(p->move);
        return moves;
    }
    static std::vector<std::string> texts(const std::vector<Move>& moves) {
        std::vector<std::string> t;
        for (Move m : moves) t.push_back(MoveToText(m));
        return t;
    }
    ScratchDir folder{ScratchDir::Enter::yes};
};

TEST_F(BookTest, RecordFieldsAndKeyOrder) {
    BookRecord r;
    for (int i = 0; i < 32; ++i) r.squares[i] = static_cast<uint8_t>(i * 7);
    r.side = 1;
    r.category = 4;
    r.reserved = {9, 8};
    r.weight = -2;
    unsigned char bytes[kBookRecordBytes];
    EncodeBookRecord(r, bytes);
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes[33], 4);
    EXPECT_EQ(std::vector<int>(bytes + 36, bytes + 40), (std::vector<int>{0xfe, 0xff, 0xff, 0xff}));
    r.weight = 0x01020304;
    EncodeBookRecord(r, bytes);
    EXPECT_EQ(std::vector<int>(bytes + 36, bytes + 40), (std::vector<int>{4, 3, 2, 1}));
    const BookRecord back = DecodeBookRecord(bytes);
    EXPECT_EQ(back.squares, r.squares);
    EXPECT_EQ(back.reserved, r.reserved);
    EXPECT_EQ(back.weight, 0x01020304);

    // Bytes compare as signed values; the first difference decides; the side is byte 32.
    BookRecord a, b;
    a.squares[3] = 0x96;  // a black knight in the high nibble: negative
    b.squares[3] = 0x16;
    EXPECT_EQ(CompareBookKeys(a, b), -106 - 22);
    EXPECT_EQ(CompareBookKeys(b, a), 128);
    a.squares[3] = b.squares[3];
    a.category = 2;
    a.weight = 5;
    EXPECT_EQ(CompareBookKeys(a, b), 0);
    a.side = 1;
    EXPECT_EQ(CompareBookKeys(a, b), 1);

    // The start position's key as the format lays it out.
    const BookRecord start = CurrentBookKey();
    EXPECT_EQ(start.squares[0], 0x13);   // a1 rook low, b1 knight high
    EXPECT_EQ(start.squares[4], 0x00);   // a2 b2 pawns
    EXPECT_EQ(start.squares[8], 0x66);   // a3 b3 empty
    EXPECT_EQ(start.squares[24], 0x88);  // a7 b7 black pawns
    EXPECT_EQ(start.squares[28], 0x9b);  // a8 rook low, b8 knight high
    EXPECT_EQ(start.squares[31], 0xb9);  // g8 knight low, h8 rook high
    EXPECT_EQ(start.side, 0);
}

TEST_F(BookTest, LoadBookReportsPositionsOrDamage) {
    const struct {
        int64_t bytes;  // -1: no file
        const char* printed;
        uint32_t size;
    } cases[] = {
        {4, "found 0 positions in opening book\n", 0},
        {44, "found 1 positions in opening book\n", 40},
        {124, "found 3 positions in opening book\n", 120},
        {-1, "no opening book b-1.book\n", 0},  // as UCI mode prints it
        {0, "ERROR: opening book was damaged\n", 0},
        {3, "ERROR: opening book was damaged\n", 0},
        {43, "ERROR: opening book was damaged\n", 0},
        {45, "ERROR: opening book was damaged\n", 0},
        {40, "ERROR: opening book was damaged\n", 0},
    };
    engineState.uciMode = 1;  // the note for a missing file is plain
    for (const auto& c : cases) {
        const std::string name = "b" + std::to_string(c.bytes) + ".book";
        if (c.bytes >= 0) folder.write(name, std::string(static_cast<size_t>(c.bytes), 'x'));
        ::testing::internal::CaptureStdout();
        const uint32_t size = LoadBook(name, mainBookStream);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.bytes;
        EXPECT_EQ(size, c.size) << c.bytes;
        EXPECT_EQ(mainBookStream.is_open(), c.size > 0 || c.bytes == 4) << c.bytes;
        // Lookups in it find nothing and do not fail.
        EXPECT_TRUE(IsNotFound(LookUpBookPosition(mainBookStream, size))) << c.bytes;
    }
    // The bench's sizes of 1 mean no position records, whatever the file holds.
    loadMain({after("e2e4", 5)});
    EXPECT_TRUE(IsNotFound(LookUpBookPosition(mainBookStream, 1)));
}

TEST_F(BookTest, LookupsFindKeysOnBothSidesOfTheSignBoundary) {
    // b1 in the high nibble of the first byte: black men make it negative, others positive.
    const char* fens[] = {
        "4k3/8/8/8/8/8/8/1n2K3 w - -", "4k3/8/8/8/8/8/8/1N2K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/1q2K3 w - -", "4k3/8/8/8/8/8/8/1Q2K3 w - -", "4k3/8/8/8/8/8/8/4K3 b - -",
        "4k3/8/8/8/8/8/8/nr2K3 w - -", "4k3/8/8/8/8/8/8/RB2K3 w - -", "r3k3/8/8/8/8/8/8/4K3 w - -",
    };
    std::vector<TestRecord> records;
    for (size_t i = 0; i < std::size(fens); ++i) {
        setup(fens[i]);
        records.push_back({keyOfBoard(), 0, static_cast<int32_t>(100 + i)});
    }
    loadMain(records);
    for (size_t i = 0; i < std::size(fens); ++i) {
        setup(fens[i]);
        const BookRecord r = LookUpBookPosition(mainBookStream, engineState.mainBookBytes);
        EXPECT_EQ(r.weight, static_cast<int32_t>(100 + i)) << fens[i];
    }
    setup("4k3/8/8/8/8/8/8/1b2K3 w - -");
    const BookRecord missing = LookUpBookPosition(mainBookStream, engineState.mainBookBytes);
    EXPECT_EQ(missing.category, 255);
    EXPECT_EQ(missing.weight, -1);
}

TEST_F(BookTest, ChooserPrintsSharesAndDrawsByWeight) {
    loadMain({after("e2e4", 30), after("d2d4", 10), after("g1f3", 0), after("c2c4", -4)});
    std::string printed;
    std::map<std::string, int> counts;
    for (int i = 0; i < 400; ++i) {
        const auto chosen = texts(choose(&printed));
        ASSERT_EQ(chosen.size(), 1u);
        ++counts[chosen[0]];
        ASSERT_EQ(printed, "e2e4\t   75 %\nd2d4\t   25 %\n");
    }
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts["e2e4"], 250);
    EXPECT_LT(counts["e2e4"], 350);
    EXPECT_EQ(engineState.bookMisses, 0);
    const uint64_t key = board.fullKey;
    SetupStartPosition();
    EXPECT_EQ(key, board.fullKey) << "board restored";
}

TEST_F(BookTest, LargeWeightsAreSummedIn64BitsAndHalved) {
    loadMain({after("e2e4", INT32_MAX), after("d2d4", INT32_MAX / 3)});
    std::string printed;
    choose(&printed);
    EXPECT_EQ(printed, "e2e4\t   75 %\nd2d4\t   25 %\n");
    // A style weight of 7 times the largest main weight.
    loadStyle({after("e2e4", 7, GoodForWhite)});
    choose(&printed);
    EXPECT_EQ(printed, "e2e4\t 95.4 %\nd2d4\t  4.5 %\n");
}

TEST_F(BookTest, StyleBookFiltersAndWeights) {
    // An excellent move excludes every other, even a heavier main-book move.
    loadStyle({after("e2e4", 1, Excellent), after("d2d4", 7, GoodForWhite)});
    loadMain({after("d2d4", 1000)});
    std::string printed;
    EXPECT_EQ(texts(choose(&printed)), std::vector<std::string>{"e2e4"});
    EXPECT_EQ(printed, "e2e4\t  100 %\n");

    // A position good for Black drops White's move even when no book move is chosen.
    engineState.mainBookBytes = 0;
    loadStyle({after("e2e4", 0, GoodForBlack), after("d2d4", 0, Neutral), after("g1f3", 0, 3)});
    const auto kept = texts(choose(&printed));
    EXPECT_EQ(kept.size(), 18u);
    for (const char* dropped : {"e2e4", "g1f3"})
        EXPECT_EQ(std::count(kept.begin(), kept.end(), dropped), 0) << dropped;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(engineState.bookMisses, 1);

    // Good for White weighs 7 against the unlisted moves' 0.
    loadStyle({after("c2c4", 0, GoodForWhite), after("d2d4", 0, Neutral)});
    EXPECT_EQ(texts(choose(&printed)), std::vector<std::string>{"c2c4"});
    EXPECT_EQ(printed, "c2c4\t  100 %\n");

    // Black's side of it: good for Black weighs 7, good for White drops the move.
    ASSERT_TRUE(MakeMoveFromText("e2e4"));
    loadStyle({after("c7c5", 0, GoodForBlack), after("e7e5", 0, GoodForWhite)});
    ScoredMove list[kMoveListSize];
    ScoredMove* end = GenerateMovesBlack(list, 0, board.epSquare);
    ::testing::internal::CaptureStdout();
    end = ChooseBookMoveBlack(list, end);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "c7c5\t  100 %\n");
    ASSERT_EQ(end - list, 1);
    EXPECT_EQ(MoveToText(list[0].move), "c7c5");
}

TEST_F(BookTest, ThreeMissesStopXBoardLookupsUntilNew) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choose().size(), 20u);
    EXPECT_EQ(engineState.bookMisses, 3);
    loadMain({after("e2e4", 5)});
    EXPECT_EQ(choose().size(), 20u);
    EXPECT_EQ(engineState.bookMisses, 3);
    engineState.uciMode = 1;
    EXPECT_EQ(texts(choose()), std::vector<std::string>{"e2e4"});
    engineState.uciMode = 0;
    SetupStartPosition();  // "new"
    EXPECT_EQ(engineState.bookMisses, 0);
    EXPECT_EQ(texts(choose()), std::vector<std::string>{"e2e4"});
}

TEST_F(BookTest, RootSearchPlaysABookMoveWithoutSearching) {
    loadMain({after("g1f3", 9)});
    engineState.postThinking = 0;
    AllotTime();
    ::testing::internal::CaptureStdout();
    const Move m = RootSearchWhite();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "g1f3\t  100 %\n");
    EXPECT_EQ(MoveToText(m), "g1f3");
    EXPECT_EQ(PvTable[0][0], m);
    EXPECT_EQ(PvTable[0][1], 0u);
    EXPECT_EQ(engineState.rootScore, 0);
    EXPECT_EQ(engineState.iterationDepth, 0);
    EXPECT_EQ(search.nodes, 0u);
}

// The records of a saved book after its header.
std::vector<BookRecord> savedRecords(const std::string& bytes) {
    std::vector<BookRecord> records;
    for (size_t at = 4 + kBookRecordBytes; at + kBookRecordBytes <= bytes.size(); at += kBookRecordBytes)
        records.push_back(DecodeBookRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    return records;
}

std::string convert(const std::string& text) {
    std::ofstream("games.txt", std::ios::binary) << text;
    ::testing::internal::CaptureStdout();
    ConvertStyleBook("games.txt");
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(BookTest, ConvertWritesTheStyleBook) {
    const std::string printed = convert("[Event x]\ne4 e5 Nf3\n");
    EXPECT_EQ(printed,
              "Converting style book...\n1\rStyle book succesfull converted (4 pos)\nSaved 4 positions\n");
    const std::string bytes = ScratchDir::read(folder.file("NVstyle.book"));
    ASSERT_EQ(bytes.size(), 4 + 4 * kBookRecordBytes);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, sizeof kBookHeaderText), std::string(kBookHeaderText, sizeof kBookHeaderText));
    const auto records = savedRecords(bytes);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].category, Neutral) << i;
        EXPECT_EQ(records[i].weight, 2) << i;
        if (i > 0) {
            EXPECT_LT(CompareBookKeys(records[i - 1], records[i]), 0) << i;
        }
    }
    // The new book is open at once and the board is back at the start.
    EXPECT_EQ(engineState.styleBookBytes, 4 * kBookRecordBytes);
    EXPECT_EQ(board.gamePly, 0);
    ASSERT_TRUE(MakeMoveFromText("e2e4"));
    EXPECT_EQ(LookUpBookPosition(styleBookStream, engineState.styleBookBytes).weight, 2);
}

TEST_F(BookTest, ConvertAnnotations) {
    const struct {
        const char* text;
        const char* last;  // the move whose position is checked, from the start
        int category;
        int32_t weight;
    } cases[] = {
        {"[a] e4!", "e2e4", GoodForWhite, 7},
        {"[a] e4?", "e2e4", GoodForBlack, 0},
        {"[a] e4!!", "e2e4", Excellent, 0},
        {"[a] e4 e5!", "e7e5", GoodForBlack, 7},
        {"[a] e4 e5?", "e7e5", GoodForWhite, 0},
        {"[a] e4 [b] e4", "e2e4", Neutral, 4},
        {"[a] e4! [b] e4!", "e2e4", GoodForWhite, 14},
        {"[a] e4 [b] e4!", "e2e4", GoodForWhite, 9},
        {"[a] e4! [b] e4", "e2e4", GoodForWhite, 9},
        {"[a] e4! [b] e4?", "e2e4", GoodForBlack, 7},
        {"[a long tag with words] e4+!", "e2e4", GoodForWhite, 7},
    };
    for (const auto& c : cases) {
        convert(c.text);
        const auto records = savedRecords(ScratchDir::read(folder.file("NVstyle.book")));
        if (std::string(c.last) == "e7e5") {
            ASSERT_TRUE(MakeMoveFromText("e2e4"));
        }
        ASSERT_TRUE(MakeMoveFromText(c.last));
        const BookRecord key = CurrentBookKey();
        SetupStartPosition();
        auto found = std::find_if(records.begin(), records.end(),
                                  [&](const BookRecord& r) { return CompareBookKeys(r, key) == 0; });
        ASSERT_NE(found, records.end()) << c.text;
        EXPECT_EQ(found->category, c.category) << c.text;
        EXPECT_EQ(found->weight, c.weight) << c.text;
    }
}

TEST_F(BookTest, ConvertStopsAtABadMoveWithoutWriting) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"[Event x]\ne4 e5 Nf6\n", "ERROR: bad style book, line 2"},
        {"[a] [b] [c] e4 e5 e3\n", "ERROR: bad style book, line 6"},
        // Pseudo-legal but leaves the king in check: refused by the make routine.
        {"[a] e4 f5 Qh5+ Nf6\n", "ERROR: bad style book, line 2"},
        {"[a] e4?!\n", "ERROR: bad style book, line 2"},
        {"[a] e4??\n", "ERROR: bad style book, line 2"},
        {"d4 1. e4\n", "ERROR: bad style book, line 0"},
    };
    for (const auto& c : cases) {
        const std::string printed = convert(c.text);
        EXPECT_TRUE(printed.starts_with("Converting style book...\n")) << c.text;
        EXPECT_TRUE(std::regex_search(printed, std::regex(std::string("[\n\r]") + c.line + "\n"))) << c.text << printed;
        EXPECT_EQ(printed.find("Saved"), std::string::npos) << c.text;
        EXPECT_FALSE(std::filesystem::exists(folder.file("NVstyle.book"))) << c.text;
        EXPECT_EQ(board.gamePly, 0) << c.text;
    }
    // A missing file or a folder: nothing at all, an existing style book stays.
    std::ofstream("NVstyle.book") << "kept";
    std::filesystem::create_directory(folder.file("games"));
    for (const char* name : {"missing.txt", "games"}) {
        ::testing::internal::CaptureStdout();
        ConvertStyleBook(name);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << name;
    }
    EXPECT_EQ(std::filesystem::file_size(folder.file("NVstyle.book")), 4u);
    std::filesystem::remove(folder.file("NVstyle.book"));

    // A book that cannot be written is reported, and no temporary file stays behind.
    std::filesystem::create_directories(folder.file("NVstyle.book/in-the-way"));
    const std::string printed = convert("[a] e4");
    EXPECT_TRUE(printed.ends_with("(2 pos)\nERROR: cannot write NVstyle.book\n")) << printed;
    EXPECT_FALSE(std::filesystem::exists(folder.file("NVstyle.book.tmp")));
}

TEST_F(BookTest, ConvertPlaysCastlingEnPassantAndPromotion) {
    const std::string printed =
        convert("[a] e4 d5 exd5 c6 dxc6 e5 cxb7 Nf6 bxa8=Q Bc5 Nf3 O-O Bc4 e4 d4 exd3 O-O\n"
                "[b] Nf3 Nf6 g3 g6 Bg2 Bg7 O-O O-O d4 d5 c4 c6 Nc3 dxc4 Ne5 Nd5\n");
    EXPECT_NE(printed.find("Style book succesfull converted (34 pos)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Saved 34 positions"), std::string::npos) << printed;
    const auto records = savedRecords(ScratchDir::read(folder.file("NVstyle.book")));
    ASSERT_EQ(records.size(), 33u);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_LT(CompareBookKeys(records[i - 1], records[i]), 0) << i;
}

TEST_F(BookTest, ConvertSharedGamesStopAtTheirMoveNumbers) {
    const std::string dir = enginetest::sharedDataDir() + "/pgn";
    const std::string file = dir + "/anastasian-lewis.pgn";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared games in " << dir;
    // Tag pairs count as games; the first move number is no move.
    ::testing::internal::CaptureStdout();
    ConvertStyleBook(file);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\nERROR: bad style book, line 24\n"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(folder.file("NVstyle.book")));
}

// Through the program: start-up with both books, "book", and the draw over many games.
TEST(BookProgramTest, StartUpBookCommandAndChoiceFrequency) {
    ScratchDir folder;
    {
        // The test helper needs a board of its own for the keys.
        engineState = EngineState{};
        InitBoardTables();
        folder.write("Nessary.book", bookFile({after("e2e4", 3), after("d2d4", 1), after("c2c4", 1)}));
        folder.write("NVstyle.book", bookFile({after("d2d4", 0, GoodForWhite)}));
    }
    EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
    ASSERT_TRUE(engine.expect("Reading main book..."));
    auto line = engine.readLine();
    EXPECT_EQ(line.value_or(""), "found 4 positions in opening book");
    ASSERT_TRUE(engine.expect("Reading style book..."));
    line = engine.readLine();
    EXPECT_EQ(line.value_or(""), "found 2 positions in opening book");
    ASSERT_TRUE(engine.expect("feature done=1"));

    // e2e4: 1 x 3; d2d4: 7 x 1; c2c4 weight 1 becomes 0.
    engine.send("book");
    ASSERT_TRUE(engine.expect("List of book moves"));
    EXPECT_EQ(engine.readLine().value_or(""), "d2d4\t   70 %");
    EXPECT_EQ(engine.readLine().value_or(""), "e2e4\t   30 %");
    EXPECT_EQ(engine.readLine().value_or(""), "end of list");

    std::map<std::string, int> counts;
    const int games = 300;
    for (int i = 0; i < games; ++i) {
        engine.send("new");
        engine.send("go");
        auto move = engine.expectMatch("move [a-h][1-8][a-h][1-8]");
        ASSERT_TRUE(move);
        ASSERT_TRUE(engine.expectMatch("tellics whisper 0/0 [0-9]+ Knps pv = "));
        ++counts[move->substr(5)];
    }
    EXPECT_EQ(counts["d2d4"] + counts["e2e4"], games);
    EXPECT_GT(counts["d2d4"], games * 55 / 100);
    EXPECT_LT(counts["d2d4"], games * 85 / 100);
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// "convert" through the program; the engine's own style book takes effect in the same run.
TEST(BookProgramTest, ConvertCommandAndItsBookInTheSameRun) {
    ScratchDir folder;
    folder.write("games.txt", "[Event x]\r\nd4! d5\r\n[Event y]\r\nd4! Nf6\r\n");
    EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
    ASSERT_TRUE(engine.expect("feature done=1"));
    engine.send("convert games.txt");
    ASSERT_TRUE(engine.expect("Converting style book..."));
    EXPECT_TRUE(engine.expectMatch("([0-9]+\r)*Style book succesfull converted \\(4 pos\\)"));
    EXPECT_TRUE(engine.expect("Saved 4 positions"));
    engine.send("book");
    ASSERT_TRUE(engine.expect("List of book moves"));
    EXPECT_EQ(engine.readLine().value_or(""), "d2d4\t  100 %");
    EXPECT_EQ(engine.readLine().value_or(""), "end of list");
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
    EXPECT_EQ(ScratchDir::read(folder.file("NVstyle.book")).size(), 4 + 4 * kBookRecordBytes);
}

} // namespace
} // namespace nessary::test
