// The search object's construction, initialisation and settings slots.
#include <array>
#include <memory>
#include <string>

#include "board/position_text.h"
#include "frontend/output.h"
#include "frontend/protocol_adapter.h"
#include "book/book_manage.h"
#include "eval/piece_tables.h"
#include "search/hash_table.h"
#include "search/position_learning.h"
#include "search/tablebase_glue.h"
#include "search/search.h"
#include "search/search_tables.h"
#include "search/strength_limit.h"
#include "search/time_control.h"

namespace tarno {

PonderSearch& SearchPool(int index)
{
    static std::array<std::unique_ptr<PonderSearch>, kSearchPoolSize> pool = [] {
        std::array<std::unique_ptr<PonderSearch>, kSearchPoolSize> objects;
        for (int i = 0; i < kSearchPoolSize; ++i) {
            objects[i] = std::make_unique<PonderSearch>();
            objects[i]->poolIndex = i;
        }
        return objects;
    }();
    return *pool[index];
}

Search::Search()
{
    BindGameRecord(board, game);
    SearchSettings& s = searchSettings;
    s.cpuCount = 1;
    s.multiPV = 1;
    s.contempt = 0;
    s.tablebaseDepth = 6;
    s.mpmaxcutamount = 4;
    s.mpmindistleaf = 3;
    s.mpmovesplayed = 2;
    s.mpoptimaldepth = 1;
    s.mpoptimalmoves = 1;
    s.workersPaused = false;
    s.traceEnabled = false;
    s.outputAdapter = nullptr;
}

void Search::InitializeSearch(int megabytes)
{
    SearchSettings& s = searchSettings;
    timeControl.protocolMode = 1;
    s.multiPV = 1;
    SetElo(1300);
    StrengthLimit.limited = false;
    s.resignEnabled = true;
    s.resignThreshold = 1950;
    s.icsMode = false;
    s.showPv = false;
    InitEvaluationTables(board);
    for (int i = 0; i < kSearchPoolSize; ++i)
        if (&SearchPool(i) != this)
            InitEvaluationTables(SearchPool(i).board);
    SetHashSize(megabytes);
    SetExtensionBases();
    s.extensionFactor = 2;
    s.checksInQuiescence = 1;
    s.checksInQuiescenceAfterNullMove = 1;
    s.razoringEnabled = true;
    NewGame();
    s.maxBookPly = 40;
    depthLimit = kDefaultDepthLimit;
    s.debugMode = 0;
    s.infiniteMode = false;
    s.outputEnabled = true;
    s.postEnabled = true;
    s.tuningValues[0] = 6;
    s.tuningValues[1] = 3;
    BuildReductionTables();
}

void PonderSearch::Initialize(int megabytes)
{
    ponderEnabled = false;
    InitializeSearch(megabytes);
}

bool PonderSearch::IsPondering() const { return timeControl.pondering.load(std::memory_order_relaxed); }
void PonderSearch::BeginPonder() { timeControl.pondering = ponderEnabled.load(std::memory_order_relaxed); }

void Search::SetTablebasePath(const char* path) { InitTablebaseAccess(path); }
void Search::SetBookFile(const char* name) { TheBookManage().OpenBook(tarno_support::String(name)); }
void Search::ClearHash()
{
    ClearHistoryTable();
    hashTable.Clear();
    timeControl.ownTime = timeControl.baseTime;
    timeControl.clockRunOut = false;
}
double Search::GetTablebaseMemory() const { return static_cast<double>(tablebaseState.cacheBytes) / (1 << 20); }
int Search::GetTablebaseMen() const { return tablebaseState.maxPieces; }
int Search::GetHashSize() const { return static_cast<int>(hashTable.SlotCount() * 16 / (1 << 20)); }
std::int64_t Search::GetElapsed() const { return ElapsedMilliseconds(); }
int Search::GetRootMoveCount() const { return rootMoves.count; }
tarno_support::String Search::GetCurrentMoveText() const { return MoveToText(board.plies[0].movePlayed); }

bool Search::UsesStandardSettings() const
{
    return searchSettings.checksInQuiescence == 1 && searchSettings.checksInQuiescenceAfterNullMove == 1;
}

void Search::SetHashSize(int megabytes)
{
    hashMegabytes = megabytes;
    hashTable.Resize(megabytes);
    if (megabytes > 0 && GetHashSize() < megabytes)
        SendOutput(tarno_support::String(("Hash table of " + std::to_string(megabytes) +
                                          " MB cannot be had, using " + std::to_string(GetHashSize()) + " MB")
                                             .c_str()));
}
void Search::SetUciMode() { timeControl.protocolMode = 2; }
void Search::SetXBoardMode() { timeControl.protocolMode = 1; }

void Search::SetMultiPV(int n)
{
    // The front ends stop a running search before they change the count.
    if (n == searchSettings.multiPV)
        return;
    searchSettings.multiPV = n;
    if (searchSettings.outputAdapter != nullptr)
        searchSettings.outputAdapter->SendMultiPv(rootMoves);
}

void Search::SetOptimizeValue(int index, int value)
{
    if (index < 0 || index > 2)
        return;
    searchSettings.tuningValues[index] = value;
    if (index < 2)
        BuildReductionTables();
}

void Search::SetTablebaseCache(int megabytes) { AllocTablebaseCache(megabytes); }
void Search::SetPositionLearnFile(const char* name) { positionLearning.SetFile(name); }
void Search::SetPositionRecording(bool on) { positionLearning.SetRecording(on); }
void Search::SetPositionLearning(bool on) { positionLearning.SetLearning(on); }
void Search::SetBookLearnFile(const char* name) { TheBookManage().SetLearnFileName(tarno_support::String(name)); }

void Search::LearnFromGame()
{
    TheBookManage().LearnFromGame(game);
    game.Restart();
}

void Search::SetBookLearning(bool on) { TheBookManage().SetLearningEnabled(on); }

} // namespace tarno
