// The search object's debug prints and table dumps.
#include <cstdio>
#include <string>

#include "board/position_text.h"
#include "eval/evaluation.h"
#include "frontend/output.h"
#include "platform/console.h"
#include "search/hash_table.h"
#include "search/reports.h"
#include "search/search.h"
#include "search/search_tables.h"

namespace tarno {

using tarno_support::String;

namespace {

const char kPieceLetters[] = ".PpNnBbRrQqKk";

void PutLittleEndian(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes the bytes to a temporary file beside the target and renames it, so
// that a failure never leaves half a dump.
void WriteWhole(const char* name, const std::string& bytes)
{
    std::string target = name != nullptr ? name : "";
    std::string temporary = target + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr)
        throw String(("Cannot open file \"" + target + "\"").c_str());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw String(("Cannot write file \"" + target + "\"").c_str());
    }
}

} // namespace

void Search::PrintBoard()
{
    WriteStdout(String(""));
    WriteStdout(String("  ABCDEFGH"));
    for (int rank = 7; rank >= 0; --rank) {
        std::string line = std::to_string(rank + 1) + " ";
        for (int file = 0; file < 8; ++file) {
            int code = board.codes[MakeSquare(file, rank)];
            line.push_back(code >= 0 && code <= 12 ? kPieceLetters[code] : '?');
        }
        line += " " + std::to_string(rank + 1);
        WriteStdout(String(line.c_str()));
    }
    WriteStdout(String("  ABCDEFGH"));
}

void Search::PrintGame() { WriteStdout(GameText(board)); }

void Search::PrintMoves()
{
    String line;
    const PlyState& st = board.Current();
    for (int i = 0; i < st.legalCount; ++i) {
        line += MoveToText(st.moves[i]);
        line += " ";
    }
    WriteStdout(line);
}

void Search::PrintEvalDebug()
{
    int score = Evaluate(board, -20000, 20000);
    std::string line = "Evaluation (White's view): " + std::to_string(score) + ", material " +
                       std::to_string(board.material) + ", phase " + std::to_string(board.eval.material.phase);
    WriteStdout(String(line.c_str()));
}

void Search::SaveHashTable(const char* name)
{
    std::string bytes;
    std::int64_t n = hashTable.SlotCount();
    bytes.reserve(static_cast<std::size_t>(4 + 16 * n));
    PutLittleEndian(bytes, static_cast<std::uint32_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const HashSlot& slot = hashTable.Slot(i);
        PutLittleEndian(bytes, slot.data.load(std::memory_order_relaxed));
        PutLittleEndian(bytes, slot.move.load(std::memory_order_relaxed));
        PutLittleEndian(bytes, slot.check0.load(std::memory_order_relaxed));
        PutLittleEndian(bytes, slot.check1.load(std::memory_order_relaxed));
    }
    WriteWhole(name, bytes);
}

void Search::SaveHistory(const char* name)
{
    std::string bytes;
    bytes.reserve(65536);
    for (const auto& counter : HistoryTable)
        PutLittleEndian(bytes, static_cast<std::uint32_t>(counter.load(std::memory_order_relaxed)));
    WriteWhole(name, bytes);
}

void Search::PrintMPSettings()
{
    const SearchSettings& s = searchSettings;
    std::printf(" Max. moves in cut          (mpmaxcutamount) : %d\n", s.mpmaxcutamount);
    std::printf(" Min. distance to leaf      (mpmindistleaf)  : %d\n", s.mpmindistleaf);
    std::printf(" Optimal amount moves played(mpmovesplayed)  : %d\n", s.mpmovesplayed);
    std::printf(" Optimal min depth          (mpoptimaldepth) : %d\n", s.mpoptimaldepth);
    std::printf(" Optimal min moves          (mpoptimalmoves) : %d\n", s.mpoptimalmoves);
    platform::flushOutput();
}

} // namespace tarno
