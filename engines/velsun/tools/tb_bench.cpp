// Syzygy WDL probes per second on random KQvK, KRvK and KPvK positions.
// velsun_tb_bench [table folder]   (default: the shared test tables)
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/position.h"
#include "frontend/startup.h"
#include "syzygy/probe.h"
#include "syzygy/registry.h"
#include "syzygy/tablebase.h"

namespace {

using namespace velsun;

bool adjacent(int a, int b) { return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1; }

// White king, white piece of `type`, black king; white to move, black not in check.
std::vector<Position> randomPositions(int type, int count, std::mt19937& rng)
{
    std::vector<Position> positions;
    while (static_cast<int>(positions.size()) < count) {
        const int wk = static_cast<int>(rng() % 64), bk = static_cast<int>(rng() % 64), p = static_cast<int>(rng() % 64);
        if (wk == bk || wk == p || bk == p || adjacent(wk, bk) || (type == Pawn && (p < 8 || p >= 56)))
            continue;
        const Bitboard occupied = Bitboard{1} << wk | Bitboard{1} << bk | Bitboard{1} << p;
        const Bitboard attacks = type == Queen  ? queenAttacks(p, occupied)
                                 : type == Rook ? rookAttacks(p, occupied)
                                                : ((Bitboard{1} << p << 7) & ~0x8080808080808080ull) |
                                                      ((Bitboard{1} << p << 9) & ~0x0101010101010101ull);
        if (attacks >> bk & 1)
            continue;
        char board[64];
        std::fill(board, board + 64, '.');
        board[wk] = 'K';
        board[bk] = 'k';
        board[p] = "?PNBRQ"[type];
        // One digit per empty square, which the FEN reader adds up.
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            for (int file = 0; file < 8; ++file)
                fen += board[rank * 8 + file] == '.' ? '1' : board[rank * 8 + file];
            fen += rank ? "/" : "";
        }
        Position pos;
        if (readFen(pos, fen + " w - -"))
            positions.push_back(pos);
    }
    return positions;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : std::string(VELSUN_SHARED_DATA) + "/syzygy";
    initEngine();
    initAttackTables();
    tbInit(folder);
    if (tbLargest < 3) {
        std::printf("tb_bench: no tables in %s\n", folder.c_str());
        return 0;
    }
    std::mt19937 rng(1);
    const struct {
        const char* name;
        int type;
    } materials[] = {{"KQvK", Queen}, {"KRvK", Rook}, {"KPvK", Pawn}};
    for (const auto& m : materials) {
        const std::vector<Position> positions = randomPositions(m.type, 10000, rng);
        int success = 0;
        long long sum = 0;
        for (const Position& pos : positions)  // maps the table
            sum += probeWdl(pos, success);
        const int rounds = 50;
        const auto start = std::chrono::steady_clock::now();
        int failed = 0;
        for (int r = 0; r < rounds; ++r)
            for (const Position& pos : positions) {
                sum += probeWdl(pos, success);
                failed += success == 0;
            }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double probes = static_cast<double>(rounds) * static_cast<double>(positions.size());
        std::printf("tb_bench %s: %.0f WDL probes in %.3f s, %.0f probes/s (%d failed, checksum %lld)\n", m.name, probes,
                    seconds, probes / seconds, failed, sum);
    }
    return 0;
}
