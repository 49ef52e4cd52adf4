#include "eval/pawn_structure.h"

#include <algorithm>
#include <cstdlib>

#include "eval/square_tables.h"

namespace tarno {

namespace {

int WhitePawnsOn(AttackWord a) { return static_cast<int>((a >> 5) & 3); }
int BlackPawnsOn(AttackWord a) { return static_cast<int>((a >> 13) & 3); }

// One side's view of the skeleton, ranks counted from that side.
struct SideView {
    bool white;
    const PawnEntry& e;
    int Count(int f) const { return FileField(white ? e.whiteFiles : e.blackFiles, f, 0); }
    int Front(int f) const // most advanced own pawn, 0 none
    {
        return white ? FileField(e.whiteFront, f, 0) : 7 - FileField(e.blackFront, f, 7);
    }
    int Rear(int f) const // rearmost own pawn, 7 none
    {
        return white ? FileField(e.whiteRear, f, 7) : 7 - FileField(e.blackRear, f, 0);
    }
    int OppFront(int f) const // the opponent's most advanced pawn in this side's ranks, 7 none
    {
        return white ? FileField(e.blackFront, f, 7) : 7 - FileField(e.whiteFront, f, 0);
    }
    int OppRear(int f) const // the opponent's rearmost pawn in this side's ranks, 0 none
    {
        return white ? FileField(e.blackRear, f, 0) : 7 - FileField(e.whiteRear, f, 7);
    }
    int OppCount(int f) const { return FileField(white ? e.blackFiles : e.whiteFiles, f, 0); }
};

void CollectFiles(const Board& b, PawnEntry& e, bool white)
{
    int code = white ? kWhitePawn : kBlackPawn;
    std::uint32_t& files = white ? e.whiteFiles : e.blackFiles;
    std::uint32_t& front = white ? e.whiteFront : e.blackFront;
    std::uint32_t& rear = white ? e.whiteRear : e.blackRear;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        int f = FileOf(s), r = RankOf(s);
        files |= 1u << f;
        SetFileField(files, f, std::min(FileField(files, f, 0) + 1, 7));
        if (white) {
            SetFileField(front, f, std::max(FileField(front, f, 0), r));
            SetFileField(rear, f, std::min(FileField(rear, f, 7), r));
        } else {
            SetFileField(front, f, std::min(FileField(front, f, 7), r));
            SetFileField(rear, f, std::max(FileField(rear, f, 0), r));
        }
    }
}

// Candidate balance: one per own pawn on a neighbouring file that can come up
// beside the pawn (not ahead of it), minus one per enemy pawn there ahead of
// it. Per file only the count and the two end ranks are known: a file whose
// pawns all lie on one side counts them all, otherwise its nearer end counts one.
int CandidateBalance(const SideView& v, int f, int r)
{
    int balance = 0;
    for (int g : {f - 1, f + 1}) {
        if (v.Count(g) > 0 && v.Rear(g) <= r)
            balance += v.Front(g) <= r ? v.Count(g) : 1;
        if (v.OppCount(g) > 0 && v.OppRear(g) > r)
            balance -= v.OppFront(g) > r ? v.OppCount(g) : 1;
    }
    return balance;
}

void ScorePawns(const Board& b, PawnEntry& e, bool white)
{
    SideView v{white, e};
    int code = white ? kWhitePawn : kBlackPawn;
    int forward = white ? 16 : -16;
    std::int32_t& opening = white ? e.whiteOpening : e.blackOpening;
    std::int32_t& endgame = white ? e.whiteEndgame : e.blackEndgame;
    std::uint32_t& passed = white ? e.whiteFront : e.blackFront;
    std::uint32_t& candidates = white ? e.whiteRear : e.blackRear;
    std::uint32_t& backward = white ? e.whiteBackward : e.blackBackward;
    int colour = white ? 0 : 1;

    for (int f = 0; f < 7; ++f) {
        if (v.Count(f) == 0 || v.Count(f + 1) == 0)
            continue;
        int a = v.Front(f), c = v.Front(f + 1);
        if (a == c)
            opening += 6 * a;
        else if (std::abs(a - c) == 1)
            opening += 3 * std::min(a, c);
    }
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        int f = FileOf(s);
        int r = white ? RankOf(s) : 7 - RankOf(s);
        bool mostAdvanced = v.Front(f) == r;
        bool noneAhead = v.OppRear(f) < r;
        if (mostAdvanced && v.OppRear(f - 1) < r && noneAhead && v.OppRear(f + 1) < r) {
            passed |= 1u << f;
            continue;
        }
        AttackWord here = b.attacks[s];
        int attackers = white ? BlackPawnsOn(here) : WhitePawnsOn(here);
        int defenders = white ? WhitePawnsOn(here) : BlackPawnsOn(here);
        if (noneAhead && mostAdvanced && attackers <= defenders && CandidateBalance(v, f, r) >= 0) {
            candidates |= 1u << f;
            int bonus = CandidateBonusByRank[r] * 60 / 512 + 20;
            opening += bonus / 2;
            endgame += bonus;
        }
        bool isolated = v.Count(f - 1) == 0 && v.Count(f + 1) == 0;
        if (isolated) {
            opening -= IsolatedPawnOpening[colour][s];
            endgame -= IsolatedPawnEndgame[colour][s];
            if (mostAdvanced && noneAhead) {
                opening -= 20;
                endgame -= 10;
            }
            if (v.Count(f) > 1) {
                opening -= 10;
                endgame -= 30;
            }
            continue;
        }
        if (defenders != 0)
            continue;
        AttackWord front = b.attacks[s + forward];
        int frontAttackers = white ? BlackPawnsOn(front) : WhitePawnsOn(front);
        int frontDefenders = white ? WhitePawnsOn(front) : BlackPawnsOn(front);
        if (frontAttackers > frontDefenders && mostAdvanced && v.Rear(f - 1) >= r && v.Rear(f + 1) >= r) {
            opening -= 30;
            endgame -= 20;
            backward |= 1u << f;
            SetFileField(backward, f, white ? r : 7 - r);
            if (noneAhead) {
                opening -= 30;
                endgame -= 20;
            }
        }
    }
}

} // namespace

void EvaluatePawnStructure(Board& b)
{
    PawnEntry& e = b.eval.pawnScratch;
    e = PawnEntry{};
    e.key = b.Current().pawnHashLow;
    for (int f = 0; f < 8; ++f) {
        SetFileField(e.blackFront, f, 7);
        SetFileField(e.whiteRear, f, 7);
    }
    CollectFiles(b, e, true);
    CollectFiles(b, e, false);
    ScorePawns(b, e, true);
    ScorePawns(b, e, false);
}

void LoadPawnEntry(Board& b)
{
    const PlyState& st = b.Current();
    PawnEntry& slot = b.pawnHash[st.pawnHashHigh & 0xffff];
    // Key 0 (no pawns) would match an entry never written.
    if (slot.key == st.pawnHashLow && st.pawnHashLow != 0) {
        b.eval.pawnScratch = slot;
        return;
    }
    EvaluatePawnStructure(b);
    slot = b.eval.pawnScratch;
}

} // namespace tarno
