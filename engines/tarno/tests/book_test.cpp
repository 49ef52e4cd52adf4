// The compressed book: file layout, move codes, lookup, weighted choice and
// the converter of the public opening book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position_text.h"
#include "book/book_iterator.h"
#include "book/book_learn.h"
#include "book/book_manage.h"
#include "book/builtin_book.h"
#include "book/resource_table.h"
#include "book/book_moves.h"
#include "book/compressed_book.h"
#include "book_converter.h"
#include "search/search_settings.h"
#include "tarno_support/errors.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using tarno_support::InternalError;
using tarno_support::String;

int SquareOf(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

// The game model's move of a coordinate text ("e2e4", "e7e8n"); a king moving
// two files or onto its own rook castles. 0 when it is illegal.
StdMove MoveOf(const GenPosition& p, const std::string& text)
{
    int from = SquareOf(text.c_str()), to = SquareOf(text.c_str() + 2);
    int piece = p.At(from), target = p.At(to);
    bool king = piece == kWhiteKing || piece == kBlackKing;
    bool ownRook = target == (piece == kWhiteKing ? kWhiteRook : kBlackRook);
    if (king && from / 8 == to / 8 && (std::abs(to % 8 - from % 8) == 2 || ownRook)) {
        int destination = (from / 8) * 8 + (to % 8 > from % 8 ? 6 : 2);
        if (!IsLegalGenMove(p, from % 8, from / 8, destination % 8, destination / 8, piece, 0, true))
            return 0;
        return EncodeCastlingStdMove(piece, from, destination);
    }
    int promotion = 0;
    if (text.size() > 4)
        promotion = 3 + 2 * static_cast<int>(std::strchr("nbrq", text[4]) - "nbrq") + (p.whiteToMove ? 0 : 1);
    if (!IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, promotion, false))
        return 0;
    return EncodeStdMove(target, piece, promotion, from, to);
}

void Make(GenPosition& p, StdMove m)
{
    MakeGenMove(p, StdOrigin(m) % 8, StdOrigin(m) / 8, StdDestination(m) % 8, StdDestination(m) / 8,
                StdPromotion(m), StdIsCastling(m));
}

GenPosition After(const std::string& line)
{
    GenPosition p = StandardStartPosition();
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        StdMove m = MoveOf(p, word);
        EXPECT_NE(m, 0u) << word << " in " << line;
        Make(p, m);
    }
    return p;
}

GenPosition FromFen(const char* fen)
{
    GenPosition p;
    EXPECT_TRUE(ParseFen(fen, p)) << fen;
    return p;
}

// A book built from move lines through the encoder: each word is a move,
// optionally "/w" for its weight (default 5). Shared beginnings share nodes.
class BookBuilder {
public:
    BookBuilder& Line(const std::string& line)
    {
        GenPosition p = StandardStartPosition();
        Node* node = &root_;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            int weight = 5;
            std::size_t slash = word.find('/');
            if (slash != std::string::npos) {
                weight = std::atoi(word.c_str() + slash + 1);
                word.resize(slash);
            }
            StdMove m = MoveOf(p, word);
            EXPECT_NE(m, 0u) << word << " in " << line;
            Node* next = nullptr;
            for (Node& child : node->children)
                if (child.move == m)
                    next = &child;
            if (next == nullptr) {
                node->children.push_back(Node{m, EncodeBookMove(m), weight, {}});
                next = &node->children.back();
            }
            Make(p, m);
            node = next;
        }
        return *this;
    }

    CompressedBook Build() const
    {
        CompressedBook book;
        book.author = "test";
        book.name = "lines";
        book.version = "1";
        Emit(root_, book);
        return book;
    }

private:
    struct Node {
        StdMove move;
        int code;
        int weight;
        std::vector<Node> children;
    };
    static void Emit(const Node& node, CompressedBook& book)
    {
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& c = node.children[i];
            book.records.SetAt(book.records.count, MakeRecord(c.code, c.weight, !c.children.empty(),
                                                              i + 1 < node.children.size()));
            Emit(c, book);
        }
    }
    Node root_{0, 0, 0, {}};
};

CompressedBook RawBook(const std::vector<CompressedMove>& records)
{
    CompressedBook book;
    for (CompressedMove r : records)
        book.records.SetAt(book.records.count, r);
    return book;
}

class BookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        SeedRandom(20100);
    }
    void TearDown() override { ResetSharedPositionState(); }

    enginetest::ScratchDir scratch_;
};

// ---- File layout

std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string Field(std::uint32_t tag, const std::string& text)
{
    return U32(tag) + U32(static_cast<std::uint32_t>(text.size()) + 1) + text + std::string(1, '\0');
}

std::string Records(const std::vector<CompressedMove>& records)
{
    std::string s = U32(static_cast<std::uint32_t>(records.size()));
    for (CompressedMove r : records)
        s += std::string{static_cast<char>(r & 0xff), static_cast<char>(r >> 8)};
    return s;
}

CompressedBook FromImage(const std::string& bytes)
{
    CompressedBook book;
    book.LoadFromImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return book;
}

TEST_F(BookTest, SaveThenLoadKeepsRecordsAndTexts)
{
    CompressedBook book = BookBuilder().Line("e2e4/7 e7e5 g1f3").Line("d2d4/6 d7d5").Build();
    book.type = "9";
    std::string file = scratch_.file("lines.tcb");
    book.SaveToFile(file.c_str());
    EXPECT_EQ(book.type, "2");

    CompressedBook loaded;
    loaded.LoadFromFile(file.c_str());
    EXPECT_EQ(loaded.author, "test");
    EXPECT_EQ(loaded.name, "lines");
    EXPECT_EQ(loaded.version, "1");
    EXPECT_EQ(loaded.type, "2");
    ASSERT_EQ(loaded.GetSize(), book.GetSize());
    for (int i = 0; i < book.GetSize(); ++i)
        EXPECT_EQ(loaded.records[i], book.records[i]) << i;

    // The bytes: tags 1-4 with text and zero byte, tag 0, N, the records.
    std::string expected = Field(1, "test") + Field(2, "lines") + Field(3, "1") + Field(4, "2") + U32(0) +
                           Records(std::vector<CompressedMove>(book.records.Data(),
                                                               book.records.Data() + book.GetSize()));
    EXPECT_EQ(enginetest::ScratchDir::read(file), expected);
}

TEST_F(BookTest, HeaderFields)
{
    // No type field reads as "1"; a tag-7 field is skipped; L = 1 is an empty text.
    CompressedBook book = FromImage(Field(2, "name") + Field(7, "skip me") + Field(1, "") + Field(3, "v") +
                                    U32(0) + Records({0x539F, 0x5398}));
    EXPECT_EQ(book.type, "1");
    EXPECT_EQ(book.name, "name");
    EXPECT_EQ(book.author, "");
    EXPECT_EQ(book.version, "v");
    ASSERT_EQ(book.GetSize(), 2);
    EXPECT_EQ(book.records[0], 0x539F);

    // Absent fields keep their values; the records are replaced.
    std::string typeOnly = Field(4, "2") + U32(0) + Records({});
    book.LoadFromImage(reinterpret_cast<const unsigned char*>(typeOnly.data()), typeOnly.size());
    EXPECT_EQ(book.name, "name");
    EXPECT_EQ(book.type, "2");
    EXPECT_EQ(book.GetSize(), 0);
}

TEST_F(BookTest, EmptyBookHasNoMoves)
{
    CompressedBook book = FromImage(Field(4, "2") + U32(0) + Records({}));
    EXPECT_EQ(book.GetSize(), 0);
    CompressedBookIterator it(book);
    EXPECT_FALSE(it.HasContinuation());
    it.Find(StandardStartPosition());
    EXPECT_TRUE(it.atEnd);
    EXPECT_EQ(book.GetBookMove(StandardStartPosition()), 0u);
    EXPECT_EQ(book.GetBookMove(After("e2e4")), 0u);
}

TEST_F(BookTest, FileThatCannotBeOpenedKeepsTheBook)
{
    CompressedBook book = BookBuilder().Line("e2e4").Build();
    book.type = "2";
    book.LoadFromFile(scratch_.file("nosuch.tcb").c_str());
    EXPECT_EQ(book.type, "1");
    EXPECT_EQ(book.name, "lines");
    EXPECT_EQ(book.GetSize(), 1);
}

TEST_F(BookTest, CutOrMalformedDataKeepsTheRecordsInside)
{
    std::vector<CompressedMove> records = {0x539F, 0x5398, 0x1234, 0x4321, 0x0010};
    std::string header = Field(1, "a") + Field(2, "b") + Field(3, "c") + Field(4, "2") + U32(0);
    std::string whole = header + Records(records);
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        std::string part = whole.substr(0, cut);
        // Exactly the bytes of the cut, on the heap, so reading past them is caught by sanitizers.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[cut + 1]);
        std::memcpy(exact.get(), part.data(), cut);
        CompressedBook book;
        book.LoadFromImage(exact.get(), cut);
        std::size_t inside = cut > header.size() + 4 ? (cut - header.size() - 4) / 2 : 0;
        ASSERT_EQ(book.GetSize(), static_cast<int>(inside)) << "cut at " << cut;
        for (std::size_t i = 0; i < inside; ++i)
            EXPECT_EQ(book.records[static_cast<int>(i)], records[i]);
        if (cut >= header.size()) {
            EXPECT_EQ(book.type, "2");
        }
    }
    // The same through a file, cut inside the records.
    std::string file = scratch_.write("cut.tcb", whole.substr(0, whole.size() - 3));
    CompressedBook book;
    book.LoadFromFile(file.c_str());
    EXPECT_EQ(book.GetSize(), 3);
    EXPECT_EQ(book.name, "b");

    // A length far past the end, and a count far past the records.
    CompressedBook huge = FromImage(U32(1) + U32(0xfffffff0u) + "abc");
    EXPECT_EQ(huge.GetSize(), 0);
    CompressedBook counted = FromImage(U32(0) + U32(1000000) + std::string("\x9f\x53", 2));
    ASSERT_EQ(counted.GetSize(), 1);
    EXPECT_EQ(counted.records[0], 0x539F);
    CompressedBook none;
    none.LoadFromImage(nullptr, 10);
    EXPECT_EQ(none.type, "");
}

// ---- Move codes

TEST_F(BookTest, StartRecordDecodesToKingPawnTwoSquares)
{
    CompressedMove record = 0x539F;
    EXPECT_EQ(RecordWeight(record), 7);
    StdMove m = DecodeBookMove(StandardStartPosition(), RecordCode(record));
    EXPECT_EQ(m, EncodeStdMove(0, kWhitePawn, 0, SquareOf("e2"), SquareOf("e4")));
    BoardMove b = BookMoveToSearchMove(m, StandardStartPosition());
    EXPECT_EQ(MoveFrom(b), MakeSquare(4, 1));
    EXPECT_EQ(MoveTo(b), MakeSquare(4, 3));
    EXPECT_EQ(MoveKind(b), kWhiteDoubleStep);
}

TEST_F(BookTest, RecordsThatLeaveTheBoardGiveNoMove)
{
    const GenPosition& start = StandardStartPosition();
    GenPosition kings = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    struct Case { const GenPosition* p; int destination, index; } cases[] = {
        {&start, SquareOf("b1"), 5},  // knight origin b1 - 10 is off the board
        {&start, SquareOf("a1"), 6},  // a1 - 17
        {&start, SquareOf("h8"), 1},  // h8 + 17
        {&kings, SquareOf("a5"), 10}, // scan a4 .. a1 and off the board
        {&kings, SquareOf("c6"), 12}, // scan b5, a4, h2, g1 and off the board
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeBookMove(*c.p, c.destination + 64 * c.index), 0u) << c.destination << " " << c.index;
    // The promotion flag on something other than a pawn reaching its last rank.
    EXPECT_EQ(DecodeBookMove(start, 1024 + SquareOf("e8") + 64 * 10), 0u);
}

// Every legal move of the game model: pieces of the side to move to every
// square, promotions, and castling.
std::vector<StdMove> LegalMoves(const GenPosition& p)
{
    std::vector<StdMove> moves;
    for (int from = 0; from < 64; ++from) {
        int piece = p.squares[from];
        if (piece == kEmpty || IsWhiteCode(piece) != (p.whiteToMove != 0))
            continue;
        for (int to = 0; to < 64; ++to) {
            bool pawnToLast = (piece == kWhitePawn && to / 8 == 7) || (piece == kBlackPawn && to / 8 == 0);
            for (int promotion : {0, 3, 5, 7, 9}) {
                if ((promotion != 0) != pawnToLast)
                    continue;
                int code = promotion + (promotion != 0 && !IsWhiteCode(piece) ? 1 : 0);
                if (IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, code, false))
                    moves.push_back(EncodeStdMove(p.squares[to], piece, code, from, to));
            }
            if ((piece == kWhiteKing || piece == kBlackKing) && from / 8 == to / 8 && (to % 8 == 2 || to % 8 == 6) &&
                IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, piece, 0, true))
                moves.push_back(EncodeCastlingStdMove(piece, from, to));
        }
    }
    return moves;
}

TEST_F(BookTest, LegalMovesEncodeAndDecodeToThemselves)
{
    struct Case { const char* fen; std::int64_t depth2; } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 400},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2039},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 191},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 264},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 1486},
    };
    for (const Case& c : cases) {
        GenPosition root = FromFen(c.fen);
        std::int64_t leaves = 0;
        int checked = 0;
        auto roundTrip = [&](const GenPosition& p, StdMove move) {
            int code = EncodeBookMove(move);
            EXPECT_NE(code, 0) << c.fen;
            EXPECT_EQ(DecodeBookMove(p, code), move) << c.fen << " move " << std::hex << move;
            ++checked;
        };
        for (StdMove m : LegalMoves(root)) {
            roundTrip(root, m);
            GenPosition p = root;
            Make(p, m);
            std::vector<StdMove> replies = LegalMoves(p);
            leaves += static_cast<std::int64_t>(replies.size());
            for (StdMove reply : replies)
                roundTrip(p, reply);
        }
        EXPECT_EQ(leaves, c.depth2) << c.fen;
        EXPECT_GT(checked, 0);
    }
}

TEST_F(BookTest, PromotionCodes)
{
    GenPosition p = FromFen("3k4/1P6/8/8/8/8/6p1/K6R w - - 0 1");
    StdMove knight = MoveOf(p, "b7b8n");
    int code = EncodeBookMove(knight);
    EXPECT_EQ((code >> 3) & 7, 4);
    EXPECT_NE(code & 1024, 0);
    EXPECT_EQ(DecodeBookMove(p, code), knight);
    EXPECT_EQ(StdPromotion(DecodeBookMove(p, code)), kWhiteKnight);

    // Without the promotion flag a pawn reaching its last rank becomes a queen.
    StdMove plain = DecodeBookMove(p, SquareOf("b8") + 64 * 10);
    EXPECT_EQ(plain, MoveOf(p, "b7b8q"));
    BoardMove b = BookMoveToSearchMove(plain, p);
    EXPECT_EQ(MoveKind(b), kWhitePromotion);
    EXPECT_EQ(MovePromotion(b), kWhiteQueen);
    EXPECT_TRUE(MoveIsNoisy(b));

    // Black's promotions use rank bits 0..3.
    p.whiteToMove = 0;
    for (const char* text : {"g2g1q", "g2g1r", "g2g1b", "g2g1n", "g2h1r"}) {
        StdMove m = MoveOf(p, text);
        ASSERT_NE(m, 0u) << text;
        EXPECT_LE((EncodeBookMove(m) >> 3) & 7, 3) << text;
        EXPECT_EQ(DecodeBookMove(p, EncodeBookMove(m)), m) << text;
    }
}

TEST_F(BookTest, CastlingDecodesAndConverts)
{
    GenPosition p = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    StdMove shortCastle = EncodeCastlingStdMove(kWhiteKing, SquareOf("e1"), SquareOf("g1"));
    struct Case { const char* name; int code; StdMove expected; int kind; } cases[] = {
        {"king two files", SquareOf("g1") + 64 * 8, shortCastle, kWhiteShortCastling},
        {"king onto its rook", SquareOf("h1") + 64 * 8, shortCastle, kWhiteShortCastling},
        {"queen side", SquareOf("c1") + 64 * 9, EncodeCastlingStdMove(kWhiteKing, SquareOf("e1"), SquareOf("c1")),
         kWhiteLongCastling},
        {"one step", SquareOf("f1") + 64 * 8, EncodeStdMove(0, kWhiteKing, 0, SquareOf("e1"), SquareOf("f1")),
         kWhiteKing},
    };
    for (const Case& c : cases) {
        StdMove m = DecodeBookMove(p, c.code);
        EXPECT_EQ(m, c.expected) << c.name;
        EXPECT_EQ(MoveKind(BookMoveToSearchMove(m, p)), c.kind) << c.name;
    }
    BoardMove b = BookMoveToSearchMove(shortCastle, p);
    EXPECT_EQ(MoveFrom(b), kSquareE1);
    EXPECT_EQ(MoveTo(b), kSquareG1);
    EXPECT_FALSE(MoveIsNoisy(b));

    // A king step onto its own rook as a game-model move converts to castling too.
    BoardMove onRook = BookMoveToSearchMove(EncodeStdMove(kWhiteRook, kWhiteKing, 0, SquareOf("e1"), SquareOf("a1")), p);
    EXPECT_EQ(MoveTo(onRook), kSquareC1);
    EXPECT_EQ(MoveKind(onRook), kWhiteLongCastling);
    EXPECT_EQ(MoveCaptured(onRook), 0);

    // Castling written as the rook's move, for a king next to the g-file.
    GenPosition fischer = FromFen("4k3/8/8/8/8/8/8/5K1R w K - 0 1");
    fischer.whiteKingFile = 5;
    fischer.castling = 1;
    EXPECT_EQ(DecodeBookMove(fischer, SquareOf("f1") + 64 * 9),
              EncodeCastlingStdMove(kWhiteKing, SquareOf("f1"), SquareOf("g1")));
}

TEST_F(BookTest, EnPassantLinePlays)
{
    CompressedBook book = BookBuilder().Line("e2e4 a7a6 e4e5 d7d5 e5d6 c7d6").Build();
    GenPosition before = After("e2e4 a7a6 e4e5 d7d5");
    ASSERT_EQ(before.epPawn, SquareOf("d5"));
    StdMove m = book.GetBookMove(before);
    EXPECT_EQ(m, EncodeStdMove(0, kWhitePawn, 0, SquareOf("e5"), SquareOf("d6")));
    BoardMove b = BookMoveToSearchMove(m, before);
    EXPECT_EQ(MoveKind(b), kWhiteEnPassant);
    EXPECT_TRUE(MoveIsNoisy(b));

    // The walk counts the taken pawn's square: the position after it is found.
    EXPECT_EQ(book.GetBookMove(After("e2e4 a7a6 e4e5 d7d5 e5d6")), MoveOf(After("e2e4 a7a6 e4e5 d7d5 e5d6"), "c7d6"));

    // The search board's en-passant square reaches the book as the pawn's square.
    auto owned = std::make_unique<Board>();
    Board& board = *owned;
    ASSERT_TRUE(board.SetPosition("rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"));
    GenPosition fromBoard = BookPositionFromBoard(board);
    EXPECT_EQ(fromBoard.epPawn, SquareOf("d5"));
    EXPECT_EQ(fromBoard.whiteKingSquare, SquareOf("e1"));
    EXPECT_EQ(fromBoard.castling, 15);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(fromBoard.squares[s], before.squares[s]) << s;
    EXPECT_EQ(book.GetBookMove(fromBoard), m);
    EXPECT_EQ(BookMoveToSearchMove(m, fromBoard), BuildMove(board, MakeSquare(4, 4), MakeSquare(3, 5), 0));
}

// ---- Lookup

TEST_F(BookTest, StartPositionFindsTheRoot)
{
    CompressedBook book = BookBuilder().Line("e2e4/7 e7e5").Line("d2d4/6").Build();
    CompressedBookIterator it(book);
    it.Locate(StandardStartPosition());
    EXPECT_FALSE(it.atEnd);
    EXPECT_EQ(it.position, -1);
    it.Find(StandardStartPosition());
    EXPECT_FALSE(it.atEnd);
    EXPECT_EQ(it.position, 0);
    it.NextSibling();
    EXPECT_EQ(it.position, 2);
    EXPECT_FALSE(it.HasSibling());
    it.Seek(0);
    EXPECT_EQ(it.SubtreeSize(), 1);
}

TEST_F(BookTest, TranspositionFindsTheFirstNodeWithContinuations)
{
    // The first appearance (index 2) is a leaf; the later one has a move after it.
    CompressedBook book = BookBuilder().Line("g1f3 g8f6 b1c3").Line("b1c3 g8f6 g1f3 b8c6").Line("e2e4 g8f6 b1c3 d7d6").Build();
    GenPosition target = After("g1f3 g8f6 b1c3");
    CompressedBookIterator it(book);
    it.Locate(target);
    EXPECT_EQ(it.position, 5);
    it.Find(target);
    EXPECT_EQ(it.position, 6);
    EXPECT_EQ(book.GetBookMove(target), MoveOf(target, "b8c6"));
    EXPECT_GT(it.visited, 0u);

    // With no node of continuations the first match is found, and no move.
    CompressedBook leaves = BookBuilder().Line("d2d4").Line("g1f3 g8f6 b1c3").Line("b1c3 g8f6 g1f3").Build();
    it = CompressedBookIterator(leaves);
    it.Locate(target);
    EXPECT_EQ(it.position, 3);
    it.Find(target);
    EXPECT_TRUE(it.atEnd);
    EXPECT_EQ(leaves.GetBookMove(target), 0u);

    // A position outside the book.
    it.Locate(After("h2h4"));
    EXPECT_TRUE(it.atEnd);
}

TEST_F(BookTest, OtherSideToMoveNeverMatches)
{
    // The same placement, once with Black and once with White to move.
    CompressedBook book = BookBuilder().Line("e2e3 e7e5 e3e4 g8f6").Build();
    GenPosition whiteToMove = After("e2e4 e7e5");
    GenPosition blackToMove = After("e2e3 e7e5 e3e4");
    for (int s = 0; s < 64; ++s)
        ASSERT_EQ(whiteToMove.squares[s], blackToMove.squares[s]);
    EXPECT_EQ(book.GetBookMove(whiteToMove), 0u);
    EXPECT_EQ(book.GetBookMove(blackToMove), MoveOf(blackToMove, "g8f6"));
}

TEST_F(BookTest, MalformedTreesRaise)
{
    auto textOf = [](const CompressedBook& book, const GenPosition& target) -> std::string {
        try {
            CompressedBookIterator it(book);
            it.Locate(target);
        } catch (const InternalError& e) {
            return e.GetText().Text();
        }
        return "no error";
    };
    int e4 = EncodeBookMove(MoveOf(StandardStartPosition(), "e2e4"));
    GenPosition elsewhere = After("d2d4");

    // A list that runs past the last record.
    EXPECT_EQ(textOf(RawBook({MakeRecord(e4, 5, false, true)}), elsewhere),
              "<InternalError:Error> <CompressedBook:Error>\nmPos > mpBook->GetSize(): mPos > mpBook->GetSize()");
    EXPECT_EQ(textOf(RawBook({MakeRecord(e4, 5, true, false)}), elsewhere),
              "<InternalError:Error> <CompressedBook:Error>\nmPos > mpBook->GetSize(): mPos > mpBook->GetSize()");

    // More than 100 moves in one list (records that decode to no move still count).
    std::vector<CompressedMove> wide(101, MakeRecord(0, 5, false, true));
    wide.push_back(MakeRecord(0, 5));
    EXPECT_EQ(textOf(RawBook(wide), elsewhere),
              "<InternalError:Error> <CompressedBook:Error>\naCeibling > 100: aCeibling > 100");

    // A line deeper than 1024 plies: knights going back and forth.
    std::vector<CompressedMove> deep;
    GenPosition p = StandardStartPosition();
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 1030; ++i) {
        StdMove m = MoveOf(p, shuffle[i % 4]);
        deep.push_back(MakeRecord(EncodeBookMove(m), 5, i + 1 < 1030, false));
        Make(p, m);
    }
    EXPECT_EQ(textOf(RawBook(deep), elsewhere),
              "<InternalError:Error> <CompressedBook:Error>\naDepth > 1024: aDepth > 1024");

    // The subtree count of a record whose list never ends.
    CompressedBook open = RawBook({MakeRecord(e4, 5, true, false), MakeRecord(e4, 5, false, true)});
    CompressedBookIterator it(open);
    it.Seek(0);
    try {
        it.SubtreeSize();
        ADD_FAILURE() << "no error";
    } catch (const InternalError& e) {
        EXPECT_EQ(std::string(e.GetText().Text()),
                  "<InternalError:Error> <CompressedBook:Error>\nmPos > GetSize(): mPos > GetSize()");
    }
}

TEST_F(BookTest, RecordWithoutMoveIsSkippedWithItsLine)
{
    // Record 0 decodes to nothing; its continuation is passed over, the next root move plays.
    int e4 = EncodeBookMove(MoveOf(StandardStartPosition(), "e2e4"));
    StdMove e5 = MoveOf(After("e2e4"), "e7e5");
    CompressedBook book = RawBook({MakeRecord(0, 5, true, true), MakeRecord(EncodeBookMove(e5), 5),
                                   MakeRecord(e4, 5, true, false), MakeRecord(EncodeBookMove(e5), 5)});
    CompressedBookIterator it(book);
    it.Locate(After("e2e4"));
    EXPECT_EQ(it.position, 2);
    EXPECT_EQ(book.GetBookMove(After("e2e4")), e5);
}

// ---- Weighted choice

TEST_F(BookTest, HeavierMoveWinsMostDraws)
{
    CompressedBook book = BookBuilder().Line("e2e4/7").Line("d2d4/1").Build();
    StdMove e4 = MoveOf(StandardStartPosition(), "e2e4");
    int heavy = 0, light = 0;
    for (int i = 0; i < 1000; ++i) {
        StdMove m = book.GetBookMove(StandardStartPosition());
        heavy += m == e4;
        light += m != e4 && m != 0;
    }
    EXPECT_EQ(heavy + light, 1000);
    EXPECT_GT(heavy, 850);
    EXPECT_GT(light, 0);
}

TEST_F(BookTest, WeightsZeroAndSeven)
{
    CompressedBook zero = BookBuilder().Line("e2e4/0").Line("d2d4/0").Build();
    CompressedBook single = BookBuilder().Line("c2c4/7").Build();
    StdMove c4 = MoveOf(StandardStartPosition(), "c2c4");
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(zero.GetBookMove(StandardStartPosition()), 0u);
        EXPECT_EQ(single.GetBookMove(StandardStartPosition()), c4);
    }
    CompressedBookIterator it(zero);
    it.Find(StandardStartPosition());
    EXPECT_EQ(it.ChooseWeighted(), -1);
    EXPECT_EQ(it.position, 0);
}

TEST_F(BookTest, AvoidedMoveIsDrawnTenTimesLessOften)
{
    CompressedBook book = BookBuilder().Line("e2e4/7").Line("d2d4/7").Build();
    StdMove e4 = MoveOf(StandardStartPosition(), "e2e4");
    MoveList avoid;
    avoid.Add(e4);
    int avoided = 0, plain = 0;
    for (int i = 0; i < 1000; ++i) {
        avoided += book.GetBookMoveAvoiding(StandardStartPosition(), avoid) == e4;
        plain += book.GetBookMove(StandardStartPosition()) == e4;
    }
    EXPECT_GT(avoided, 0);
    EXPECT_LT(avoided, 150);
    EXPECT_GT(plain, 400);
    EXPECT_LT(plain, 600);
}

// ---- Converter

class BookConverterTest : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        std::string folder = enginetest::sharedDataDir() + "/polyglot";
        if (!std::filesystem::exists(folder + "/random64.txt") || !std::filesystem::exists(folder + "/performance.bin"))
            GTEST_SKIP() << "no " << folder << ": the converter's source book is not here";
        std::string error;
        ASSERT_TRUE(source_.LoadKeys(folder + "/random64.txt", error)) << error;
        ASSERT_TRUE(source_.LoadEntries(folder + "/performance.bin", error)) << error;
    }
    SourceBook source_;
};

TEST_F(BookConverterTest, PositionKeys)
{
    struct Case { const char* line; std::uint64_t key; } cases[] = {
        {"", 0x463B96181691FC9Cull},
        {"e2e4", 0x823C9B50FD114196ull},
        {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ull},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652A607CA3F242C1ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(source_.Key(After(c.line)), c.key) << c.line;
}

// Checks every list of the converted book against the source entries.
void CheckLists(const CompressedBook& book, const SourceBook& source, std::int32_t& at, const GenPosition& p)
{
    std::vector<StdMove> sourceMoves;
    for (const SourceEntry& e : source.EntriesOf(source.Key(p)))
        sourceMoves.push_back(SourceBook::MoveOf(p, e.move));
    for (;;) {
        CompressedMove r = book.records[at++];
        StdMove m = DecodeBookMove(p, RecordCode(r));
        ASSERT_NE(std::find(sourceMoves.begin(), sourceMoves.end(), m), sourceMoves.end()) << "record " << at - 1;
        ASSERT_GE(RecordWeight(r), 1);
        if (r & kHasContinuation) {
            GenPosition child = p;
            Make(child, m);
            CheckLists(book, source, at, child);
        }
        if ((r & kHasSibling) == 0)
            return;
    }
}

TEST_F(BookConverterTest, ConvertedBookIsValidAndFollowsTheSource)
{
    CompressedBook book = ConvertBook(source_);
    BookFacts facts;
    std::string error;
    ASSERT_TRUE(ValidateBook(book, facts, error)) << error;
    EXPECT_GT(facts.records, 1000);
    EXPECT_LE(facts.deepestLine, kConvertedLineLimit);
    EXPECT_LE(facts.longestList, kConvertedListLimit);
    EXPECT_EQ(book.author, kBookAuthor);
    EXPECT_EQ(book.name, "Tarno Standard Book 2010");
    EXPECT_EQ(book.version, "1.4");
    EXPECT_EQ(book.type, "2");
    std::int32_t at = 0;
    CheckLists(book, source_, at, StandardStartPosition());
    EXPECT_EQ(at, book.GetSize());

    // The same input gives the same bytes; the root list is found from the start.
    EXPECT_EQ(ConvertBook(source_).ToBytes(), book.ToBytes());
    EXPECT_NE(book.GetBookMove(StandardStartPosition()), 0u);
    EXPECT_NE(book.GetBookMove(After("e2e4 e7e5 g1f3")), 0u);
}

TEST_F(BookTest, EmptyConvertedBookHasTheHeaderOnly)
{
    CompressedBook book = EmptyConvertedBook();
    BookFacts facts;
    std::string error;
    EXPECT_TRUE(ValidateBook(book, facts, error));
    EXPECT_EQ(facts.records, 0);
    std::string file = scratch_.file("empty.tcb");
    book.SaveToFile(file.c_str());
    EXPECT_EQ(enginetest::ScratchDir::read(file), Field(1, kBookAuthor) + Field(2, "Tarno Standard Book 2010") +
                                                      Field(3, "1.4") + Field(4, "2") + U32(0) + U32(0));
}

TEST_F(BookTest, ValidationFindsIllegalRecords)
{
    BookFacts facts;
    std::string error;
    CompressedBook good = BookBuilder().Line("e2e4 e7e5 g1f3").Line("e2e4 c7c5").Line("d2d4").Build();
    ASSERT_TRUE(ValidateBook(good, facts, error)) << error;
    EXPECT_EQ(facts.records, 5);
    EXPECT_EQ(facts.deepestLine, 3);
    EXPECT_EQ(facts.longestList, 2);

    // e2-e4 again after 1. e4 is no move; a record left over after the root list.
    int e4 = EncodeBookMove(MoveOf(StandardStartPosition(), "e2e4"));
    EXPECT_FALSE(ValidateBook(RawBook({MakeRecord(e4, 5, true), MakeRecord(e4, 5)}), facts, error));
    EXPECT_FALSE(ValidateBook(RawBook({MakeRecord(e4, 5), MakeRecord(e4, 5)}), facts, error));
    EXPECT_NE(error.find("consumes 1 of 2"), std::string::npos) << error;
}

// ---- Book manager and learning

// A Ruy Lopez of 22 half-moves, both sides castling.
const char* const kGameLine =
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7";

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// A game of the first `plies` moves of the line; the engine's moves carry a score.
StdGame Game(const std::string& line, int plies, bool engineWhite, int kind, int lastScore = 0,
             const char* start = kStandardStartText)
{
    StdGame game;
    game.NewGame(NewGameInfo(0, start));
    std::vector<std::string> words = Words(line);
    for (int i = 0; i < plies; ++i) {
        MoveInfo record(MoveOf(game.currentBoard.position, words[i]));
        bool engine = (i % 2 == 0) == engineWhite;
        record.score = engine ? (i + 2 >= plies ? lastScore : 10) : kNoMoveScore;
        game.AddMove(record);
    }
    game.result.kind = kind;
    return game;
}

class BookManageTest : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        RemoveResource("BINARY", "IDR_BIB");
        manage_ = std::make_unique<BookManage>([this](const char* line) { lines_.push_back(line); });
        manage_->learnFileName = scratch_.file("TarnoBookLearn.tcbl").c_str();
        manage_->seedSource = [this] { return ++seed_; };
    }
    void TearDown() override
    {
        RemoveResource("BINARY", "IDR_BIB");
        BookTest::TearDown();
    }
    // Weight of the learn-book record of the move after the line, -1 when absent.
    int LearnedWeightOf(const std::string& line, const std::string& move)
    {
        GenPosition p = After(line);
        StdMove m = MoveOf(p, move);
        CompressedBookIterator it(manage_->learn.book);
        it.Find(p);
        while (!it.atEnd) {
            CompressedMove r = manage_->learn.book.records[it.position];
            if (DecodeBookMove(p, RecordCode(r)) == m)
                return RecordWeight(r);
            if (!it.HasSibling())
                break;
            it.NextSibling();
        }
        return -1;
    }
    std::string Prefix(int plies) const
    {
        std::vector<std::string> w = Words(kGameLine);
        std::string out;
        for (int i = 0; i < plies; ++i)
            out += w[i] + " ";
        return out;
    }

    std::unique_ptr<BookManage> manage_;
    std::vector<std::string> lines_;
    std::uint32_t seed_ = 100;
};

TEST_F(BookManageTest, OpenBookPrintsWhatItLoaded)
{
    manage_->OpenBook(scratch_.file("nosuch.tcb").c_str());
    EXPECT_EQ(lines_, (std::vector<std::string>{"Book author    : ", "Book name      : ", "Book version   : ",
                                                "Book type (no.): 1", "Book moves     : 0"}));
    lines_.clear();
    CompressedBook lines = BookBuilder().Line("e2e4 e7e5").Line("d2d4").Build();
    std::string file = scratch_.file("lines.tcb");
    lines.SaveToFile(file.c_str());
    manage_->OpenBook(file.c_str());
    EXPECT_EQ(lines_, (std::vector<std::string>{"Book author    : test", "Book name      : lines",
                                                "Book version   : 1", "Book type (no.): 2", "Book moves     : 3"}));
    // A file that cannot be opened keeps the book; only the type reads "1".
    lines_.clear();
    manage_->OpenBook(scratch_.file("nosuch.tcb").c_str());
    EXPECT_EQ(lines_[3], "Book type (no.): 1");
    EXPECT_EQ(lines_[4], "Book moves     : 3");
    EXPECT_NE(manage_->GetBookMove(StandardStartPosition()), 0u);
}

TEST_F(BookManageTest, BuiltInBookFromTheResourceTable)
{
    // Without the resource the engine plays on without book moves.
    manage_->OpenBook("");
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], "Unable to find book resource, tarno exe program is corrupted");
    EXPECT_EQ(lines_[1], "Errorcode: 1");
    EXPECT_EQ(lines_.back(), "Book moves     : 0");
    EXPECT_EQ(manage_->GetBookMove(StandardStartPosition()), 0u);

    std::vector<unsigned char> image = BookBuilder().Line("c2c4/7").Build().ToBytes();
    RegisterResource("BINARY", "IDR_BIB", image.data(), image.size());
    lines_.clear();
    manage_->OpenBook("");
    EXPECT_EQ(lines_[0], "Book author    : test");
    EXPECT_EQ(lines_[4], "Book moves     : 1");
    BoardMove m = manage_->GetBookMove(StandardStartPosition());
    EXPECT_EQ(MoveFrom(m), MakeSquare(2, 1));
    EXPECT_EQ(MoveTo(m), MakeSquare(2, 3));
}

TEST_F(BookManageTest, EmbeddedBook)
{
    RegisterBuiltInBook();
    manage_->OpenBook("");
    CompressedBook built;
    built.LoadFromFile(TARNO_BUILTIN_BOOK_FILE);
    ASSERT_EQ(lines_.size(), 5u);
    EXPECT_EQ(lines_[0], "Book author    : Tarno project team");
    EXPECT_EQ(lines_[1], "Book name      : Tarno Standard Book 2010");
    EXPECT_EQ(lines_[2], "Book version   : 1.4");
    EXPECT_EQ(lines_[3], "Book type (no.): 2");
    EXPECT_EQ(lines_[4], "Book moves     : " + std::to_string(built.GetSize()));
    if (std::string(TARNO_BUILTIN_BOOK_KIND) == "empty")
        GTEST_SKIP() << "the build embedded the empty book (no ../shared/data/polyglot)";
    EXPECT_GT(built.GetSize(), 0);
    EXPECT_NE(manage_->GetBookMove(StandardStartPosition()), 0u);
}

TEST_F(BookManageTest, DamagedBookAnswersOutOfBook)
{
    int e4 = EncodeBookMove(MoveOf(StandardStartPosition(), "e2e4"));
    std::string file = scratch_.write("damaged.tcb", Field(4, "2") + U32(0) + Records({MakeRecord(e4, 5, false, true)}));
    manage_->OpenBook(file.c_str());
    lines_.clear();
    EXPECT_EQ(manage_->GetBookMove(After("d2d4")), 0u);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "<InternalError:Error> <CompressedBook:Error>\nmPos > mpBook->GetSize(): mPos > mpBook->GetSize()");
}

TEST_F(BookManageTest, LearnedWeightRule)
{
    struct Case { int weight, kind, ply; bool engineWhite; int expected; } cases[] = {
        {5, kResultNone, 30, true, 5},
        {7, kResultWhiteWins, 40, true, 7}, {2, kResultBlackWins, 40, false, 7},
        {5, kResultBlackWins, 3, true, 5}, {7, kResultBlackWins, 3, true, 6},
        {5, kResultBlackWins, 12, true, 3}, {7, kResultBlackWins, 20, true, 5},
        {1, kResultWhiteWins, 59, false, 0},
        {7, kResultDraw, 0, true, 6}, {5, kResultDraw, 10, true, 5}, {5, kResultDraw, 11, true, 4},
        {3, kResultDraw, 30, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LearnedWeight(c.weight, c.kind, c.ply, c.engineWhite), c.expected)
            << c.weight << " " << c.kind << " " << c.ply;
    EXPECT_EQ(StepTowardFive(7), 6);
    EXPECT_EQ(StepTowardFive(3), 4);
    EXPECT_EQ(StepTowardFive(5), 5);
}

TEST_F(BookManageTest, ShortOrSetUpOrUnscoredGamesTeachNothing)
{
    manage_->LearnFromGame(Game(kGameLine, 19, true, kResultWhiteWins));
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins, 0,
                                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2"));
    StdGame unscored = Game(kGameLine, 22, true, kResultWhiteWins);
    unscored.moveRecords[8].score = kNoMoveScore;
    manage_->LearnFromGame(unscored);
    manage_->learningEnabled = false;
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins));
    EXPECT_EQ(manage_->learn.book.GetSize(), 0);
    EXPECT_FALSE(std::filesystem::exists(manage_->learnFileName.Text()));

    manage_->learningEnabled = true;
    manage_->LearnFromGame(Game(kGameLine, 20, true, kResultWhiteWins));
    EXPECT_EQ(manage_->learn.book.GetSize(), 20);
}

TEST_F(BookManageTest, WonGameSetsTheEngineMovesToSeven)
{
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins));
    std::vector<std::string> w = Words(kGameLine);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(LearnedWeightOf(Prefix(i), w[i]), i % 2 == 0 ? 7 : 5) << i;

    // Learning it again adds nothing; the learn file loads as type "2".
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins));
    EXPECT_EQ(manage_->learn.book.GetSize(), 22);
    CompressedBook file;
    file.LoadFromFile(manage_->learnFileName);
    EXPECT_EQ(file.type, "2");
    EXPECT_EQ(file.GetSize(), 22);
    BookFacts facts;
    std::string error;
    EXPECT_TRUE(ValidateBook(file, facts, error)) << error;

    // Another won game: its engine moves become 7, the alternatives step toward 5.
    manage_->LearnFromGame(Game("d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7 a1c1 c7c6 f1d3 d5c4 "
                                "d3c4 f6d5 g5e7 d8e7 e1g1 d5c3",
                                22, true, kResultWhiteWins));
    EXPECT_EQ(LearnedWeightOf("", "d2d4"), 7);
    EXPECT_EQ(LearnedWeightOf("", "e2e4"), 6);
    EXPECT_TRUE(ValidateBook(manage_->learn.book, facts, error)) << error;
    EXPECT_EQ(facts.longestList, 2);
}

TEST_F(BookManageTest, LostAndDrawnGamesLowerTheEngineMoves)
{
    // The engine plays Black here: White's moves are the opponent's and stay 5.
    std::vector<std::string> w = Words(kGameLine);
    auto weights = [&] {
        return std::vector<int>{LearnedWeightOf(Prefix(0), w[0]), LearnedWeightOf(Prefix(3), w[3]),
                                LearnedWeightOf(Prefix(11), w[11]), LearnedWeightOf(Prefix(19), w[19])};
    };
    manage_->LearnFromGame(Game(kGameLine, 22, false, kResultWhiteWins));
    EXPECT_EQ(weights(), (std::vector<int>{5, 5, 3, 3}));
    manage_->LearnFromGame(Game(kGameLine, 22, false, kResultDraw));
    EXPECT_EQ(weights(), (std::vector<int>{5, 5, 3, 3}));
    manage_->LearnFromGame(Game(kGameLine, 22, false, kResultBlackWins));
    EXPECT_EQ(weights(), (std::vector<int>{5, 7, 7, 7}));
    manage_->LearnFromGame(Game(kGameLine, 22, false, kResultDraw));
    EXPECT_EQ(weights(), (std::vector<int>{5, 6, 6, 6}));
    manage_->LearnFromGame(Game(kGameLine, 22, false, kResultWhiteWins));
    EXPECT_EQ(weights(), (std::vector<int>{5, 5, 4, 4})); // 6 - 0 - 1, 6 - 2, 6 - 2
    EXPECT_EQ(manage_->learn.book.GetSize(), 22);
}

TEST_F(BookManageTest, UnfinishedGamesAreAdjudicated)
{
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultNone, 1000));
    EXPECT_EQ(manage_->learn.book.GetSize(), 0);
    EXPECT_TRUE(std::filesystem::exists(manage_->learnFileName.Text())); // saved all the same
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultNone, 1001));
    EXPECT_EQ(LearnedWeightOf("", "e2e4"), 7);
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultNone, -1001));
    EXPECT_EQ(LearnedWeightOf("", "e2e4"), 6); // a loss at ply 0: 7 - 0, then one down
}

TEST_F(BookManageTest, LearnedMovesSteerTheChoice)
{
    CompressedBook main = BookBuilder().Line("d2d4/7").Line("c2c4/7").Line("e2e4/7").Build();
    manage_->book = main;
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins));
    BoardMove e4 = BookMoveToSearchMove(MoveOf(StandardStartPosition(), "e2e4"), StandardStartPosition());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(manage_->GetBookMove(StandardStartPosition()), e4);

    // Avoided learned moves are drawn ten times less often from the main book.
    manage_->learn.book = BookBuilder().Line("e2e4/2").Line("c2c4/3").Build();
    int avoided = 0;
    for (int i = 0; i < 1000; ++i)
        avoided += manage_->GetBookMove(StandardStartPosition()) != BookMoveToSearchMove(
                                                                         MoveOf(StandardStartPosition(), "d2d4"),
                                                                         StandardStartPosition());
    EXPECT_LT(avoided, 200);
    EXPECT_GT(avoided, 0);

    // Learning off: the main book alone.
    manage_->learningEnabled = false;
    int e4Count = 0;
    for (int i = 0; i < 300; ++i)
        e4Count += manage_->GetBookMove(StandardStartPosition()) == e4;
    EXPECT_GT(e4Count, 50);
    EXPECT_LT(e4Count, 150);
    EXPECT_EQ(manage_->GetBookMove(After("h2h4")), 0u);
}

TEST_F(BookManageTest, LearnFileLoadsAndFailedSaveKeepsPlaying)
{
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultWhiteWins));
    BookManage other([this](const char* line) { lines_.push_back(line); });
    other.SetLearnFileName(manage_->learnFileName);
    EXPECT_EQ(other.learn.book.GetSize(), 22);

    manage_->learnFileName = scratch_.file("no/such/folder/learn.tcbl").c_str();
    lines_.clear();
    manage_->LearnFromGame(Game(kGameLine, 22, true, kResultBlackWins));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind("Cannot write file", 0), 0u) << lines_[0];
}

} // namespace
} // namespace tarno
