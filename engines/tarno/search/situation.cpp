// The situation file (the game, the transposition table, the history
// counters and the piece-list order) and the what-if run.
#include "search/situation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "frontend/output.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_tables.h"
#include "search/tree_search.h"
#include "tarno_support/std_file.h"

namespace tarno {

using tarno_support::String;

WhatIfState whatIfState;

namespace {

constexpr int kGameEntries = kMaxGamePlies + 1; // items 3 and 4 hold 1,000 values each
constexpr int kHistoryCounters = 16384;
constexpr int kPieceListWords = 1 + 13 + 13 * 16;
constexpr std::int64_t kTailBytes = 4 * kHistoryCounters + 4 * kPieceListWords;

void PutWord(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t GetWord(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads exactly n bytes; false on a short read.
bool ReadBytes(std::FILE* f, void* to, std::size_t n) { return std::fread(to, 1, n, f) == n; }

bool ReadWords(std::FILE* f, std::uint32_t* to, std::size_t n)
{
    std::vector<unsigned char> bytes(4 * n);
    if (!ReadBytes(f, bytes.data(), bytes.size()))
        return false;
    for (std::size_t i = 0; i < n; ++i)
        to[i] = GetWord(bytes.data() + 4 * i);
    return true;
}

// The game as recorded, to replay it onto the board.
struct GameCopy {
    std::string text;
    int count = 0;
    std::vector<std::uint32_t> moves, scores;
};

GameCopy CurrentGame(const Search& s)
{
    GameCopy g;
    g.text = s.board.text.Text();
    g.count = gameKeyHistory.gamePlyCount;
    g.moves.assign(gameMoves.moves, gameMoves.moves + kGameEntries);
    g.scores.assign(gameMoves.scores, gameMoves.scores + kGameEntries);
    return g;
}

bool IsLegal(Board& b, BoardMove m)
{
    GenerateMoves(b);
    const PlyState& st = b.Current();
    return m != 0 && std::find(st.moves, st.moves + st.legalCount, m) != st.moves + st.legalCount;
}

// Sets the board from the game's text and replays its moves; false at the
// first text or move that does not fit.
bool Replay(Search& s, const GameCopy& g, bool checkMoves)
{
    if (!s.board.SetPosition(g.text.c_str()))
        return false;
    for (int i = 0; i < g.count; ++i) {
        if (checkMoves && !IsLegal(s.board, g.moves[i]))
            return false;
        int before = gameKeyHistory.gamePlyCount;
        s.PlayGameMove(g.moves[i], static_cast<std::int32_t>(g.scores[i]));
        if (gameKeyHistory.gamePlyCount != before + 1)
            return false;
    }
    for (int i = g.count; i < kGameEntries; ++i) {
        gameMoves.moves[i] = g.moves[i];
        gameMoves.scores[i] = static_cast<std::int32_t>(g.scores[i]);
    }
    return true;
}

// Do the file's piece lists hold exactly the board's pieces?
bool SamePieces(const Board& b, const std::uint32_t* lists)
{
    if (static_cast<std::int32_t>(lists[0]) != b.pieceTotal)
        return false;
    for (int code = 0; code < 13; ++code) {
        int n = static_cast<std::int32_t>(lists[1 + code]);
        if (n != b.pieceCount[code] || n < 0 || n > 16)
            return false;
        std::vector<std::int32_t> mine(b.pieceSquares + code * 16, b.pieceSquares + code * 16 + n);
        std::vector<std::int32_t> theirs(lists + 14 + code * 16, lists + 14 + code * 16 + n);
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        if (mine != theirs)
            return false;
    }
    return true;
}

// Adopts the file's slot order of the same pieces; the squares' index bits follow.
void AdoptPieceOrder(Board& b, const std::uint32_t* lists)
{
    for (int code = 1; code < 13; ++code)
        for (int n = 0; n < b.pieceCount[code]; ++n) {
            int index = code * 16 + n;
            int square = static_cast<std::int32_t>(lists[14 + index]);
            b.pieceSquares[index] = square;
            b.squares[square] = (b.squares[square] & kLow20Bits) | static_cast<PieceWord>(index) << kIndexShift;
        }
}

void Refuse(const char* name, const char* why)
{
    SendOutput(String((std::string("Error: situation file ") + name + " refused: " + why).c_str()));
}

} // namespace

void Search::StoreSituation(const char* name)
{
    // Written to a temporary file and renamed, so a reader never sees half a file.
    std::string target = name, temporary = target + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr)
        return;
    std::vector<unsigned char> head;
    const String& text = board.text;
    PutWord(head, static_cast<std::uint32_t>(text.Length()));
    head.insert(head.end(), text.Text(), text.Text() + text.Length());
    head.push_back(0);
    PutWord(head, static_cast<std::uint32_t>(gameKeyHistory.gamePlyCount));
    for (int i = 0; i < kGameEntries; ++i)
        PutWord(head, gameMoves.moves[i]);
    for (int i = 0; i < kGameEntries; ++i)
        PutWord(head, static_cast<std::uint32_t>(gameMoves.scores[i]));
    std::int64_t slots = hashTable.SlotCount();
    PutWord(head, static_cast<std::uint32_t>(slots));
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<unsigned char> chunk;
    for (std::int64_t i = 0; i < slots && ok; ++i) {
        const HashSlot& slot = hashTable.Slot(i);
        for (const auto* word : {&slot.data, &slot.move, &slot.check0, &slot.check1})
            PutWord(chunk, word->load(std::memory_order_relaxed));
        if (chunk.size() >= (1 << 16) || i + 1 == slots) {
            ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
            chunk.clear();
        }
    }
    std::vector<unsigned char> tail;
    for (const auto& counter : HistoryTable)
        PutWord(tail, static_cast<std::uint32_t>(counter.load(std::memory_order_relaxed)));
    PutWord(tail, static_cast<std::uint32_t>(board.pieceTotal));
    for (int code = 0; code < 13; ++code)
        PutWord(tail, static_cast<std::uint32_t>(board.pieceCount[code]));
    for (int i = 0; i < 13 * 16; ++i)
        PutWord(tail, static_cast<std::uint32_t>(board.pieceSquares[i]));
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0)
        std::remove(temporary.c_str());
}

bool Search::LoadSituation(const char* name)
{
    tarno_support::StdFile file;
    try {
        file.Open(String(name), tarno_support::StdFile::kBinary, tarno_support::StdFile::kRead);
    } catch (const String& message) {
        SendOutput(message);
        return false;
    }
    std::FILE* f = file.Stream();
    std::error_code error;
    const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(name, error));
    if (error)
        return Refuse(name, "its size is unknown"), false;

    // Items 1 to 5, each checked against the bytes left.
    std::int64_t left = size;
    std::uint32_t word = 0;
    if (left < 4 || !ReadWords(f, &word, 1))
        return Refuse(name, "it is truncated"), false;
    left -= 4;
    std::int64_t length = static_cast<std::int32_t>(word);
    if (length < 0 || length + 1 > left)
        return Refuse(name, "its position text does not fit"), false;
    GameCopy game;
    game.text.resize(static_cast<std::size_t>(length) + 1);
    if (!ReadBytes(f, game.text.data(), game.text.size()) || game.text.back() != '\0')
        return Refuse(name, "its position text does not fit"), false;
    game.text.pop_back();
    left -= length + 1;
    std::uint32_t head[1 + 2 * kGameEntries + 1];
    if (left < static_cast<std::int64_t>(sizeof head) || !ReadWords(f, head, std::size(head)))
        return Refuse(name, "it is truncated"), false;
    left -= static_cast<std::int64_t>(sizeof head);
    if (head[0] > static_cast<std::uint32_t>(kGameEntries))
        return Refuse(name, "it holds more moves than a game"), false;
    game.count = static_cast<int>(head[0]);
    game.moves.assign(head + 1, head + 1 + kGameEntries);
    game.scores.assign(head + 1 + kGameEntries, head + 1 + 2 * kGameEntries);
    const std::int64_t slots = head[1 + 2 * kGameEntries];
    if (slots < 2 || slots % 2 != 0 || left != slots * 16 + kTailBytes)
        return Refuse(name, "its table size does not match its length"), false;

    // Items 7 and 8 come after the table.
    const long tailAt = static_cast<long>(size - kTailBytes);
    std::vector<std::uint32_t> tail(kTailBytes / 4);
    if (std::fseek(f, tailAt, SEEK_SET) != 0 || !ReadWords(f, tail.data(), tail.size()))
        return Refuse(name, "it is truncated"), false;
    const std::uint32_t* lists = tail.data() + kHistoryCounters;

    // The game must replay move by move and leave the file's pieces.
    GameCopy before = CurrentGame(*this);
    if (!Replay(*this, game, true) || !SamePieces(board, lists)) {
        Replay(*this, before, false);
        return Refuse(name, "its game does not replay"), false;
    }

    hashTable.ResizeSlots(slots);
    const long tableAt = static_cast<long>(size - kTailBytes - slots * 16);
    bool ok = std::fseek(f, tableAt, SEEK_SET) == 0;
    std::vector<std::uint32_t> chunk(4 * 4096);
    for (std::int64_t i = 0; i < slots && ok; i += 4096) {
        std::int64_t n = std::min<std::int64_t>(4096, slots - i);
        ok = ReadWords(f, chunk.data(), static_cast<std::size_t>(4 * n));
        for (std::int64_t k = 0; k < n && ok; ++k) {
            HashSlot& slot = hashTable.Slot(i + k);
            slot.data.store(chunk[4 * k], std::memory_order_relaxed);
            slot.move.store(chunk[4 * k + 1], std::memory_order_relaxed);
            slot.check0.store(chunk[4 * k + 2], std::memory_order_relaxed);
            slot.check1.store(chunk[4 * k + 3], std::memory_order_relaxed);
        }
    }
    if (!ok) {
        hashTable.Clear();
        return Refuse(name, "its table cannot be read"), false;
    }
    for (int i = 0; i < kHistoryCounters; ++i)
        HistoryTable[i].store(static_cast<std::int32_t>(tail[i]), std::memory_order_relaxed);
    AdoptPieceOrder(board, lists);
    SendOutput(String((std::string("Situation file loaded : ") + name).c_str()));
    return true;
}

void Search::WhatIf(const char* text, bool hash, bool restore)
{
    WhatIfState& w = whatIfState;
    w.running = true;
    w.text = text != nullptr ? text : "";
    w.hash = hash;
    w.words.clear();
    if (restore && !LoadSituation(kSituationFile)) {
        w.running = false;
        return;
    }

    // Play the words while they are legal here ("nm": a null move, not in check).
    std::istringstream split(w.text);
    std::string word;
    board.ply = 0;
    while (w.words.size() < WhatIfState::kMaxWords && split >> word) {
        GenerateMoves(board);
        if (word == "nm") {
            if (board.Current().checkWeights != 0)
                break;
            DoNullMove(board);
        } else {
            BoardMove m = ParseMove(board, word.c_str());
            if (!IsLegal(board, m))
                break;
            DoMove(board, m);
        }
        w.words.push_back(word);
    }
    board.CompleteKey();
    w.keyHigh = static_cast<std::int32_t>(board.Current().fullKeyHigh);
    w.keyLow = static_cast<std::int32_t>(board.Current().fullKeyLow);
    for (auto at = w.words.rbegin(); at != w.words.rend(); ++at) {
        if (*at == "nm") {
            UndoNullMove(board);
        } else {
            board.ply -= 1;
            BoardMove m = board.Current().movePlayed;
            board.ply += 1;
            UndoMove(board, m);
        }
    }

    hashTable.Clear();
    hashTable.NextGeneration();
    ClearHistoryTable();
    Replay(*this, CurrentGame(*this), false);
    if (restore && !LoadSituation(kSituationFile)) {
        w.running = false;
        return;
    }
    SendOutput(String((std::string("[HI:") + std::to_string(w.keyHigh) + ";HC:" + std::to_string(w.keyLow) + "]").c_str()));
    Think();
    w.running = false;
}

} // namespace tarno
