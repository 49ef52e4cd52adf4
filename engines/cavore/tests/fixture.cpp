#include "fixture.h"

#include <cstdio>
#include <vector>

namespace cavore::test {

void loadKpk()
{
    std::FILE* f = std::fopen(CAVORE_KPK_FILE, "rb");
    ASSERT_NE(f, nullptr) << CAVORE_KPK_FILE;
    unsigned char bytes[4];
    int n = 0;
    while (n < KpkWords && std::fread(bytes, 1, 4, f) == 4)
        bitbase.kpkBits[n++] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    std::fclose(f);
}

void EngineTest::SetUpTestSuite()
{
    static bool done = false;
    if (done) return;
    done = true;
    io.uciMode = true;
    io.quiet = true;
    initStartupTables();
    initSearchTables(board);
    hashBytes = 1ll << 20;
    resizeTransTable(hashBytes);
    SetupFEN(board, startFen);
    prepareSearch(tree, board);
    loadKpk();
}

void EngineTest::SetUp()
{
    io.quiet = true;
    io.stop = false;
    book.ownBook = false;
    book_close(book);
    board.lazyEval = true;
    board.lazyEvalLimit = 200;
    board.lazyOnly = false;
    tree.learnDepth = 0;
    learnList.count = 1;  // nothing is remembered or written by unit searches
    clearTransTable();
    clearPawnTable();
    clearMaterialTable();
    initSearchTables(board);
    SetupFEN(board, startFen);
    tree.drawScore[0] = tree.drawScore[1] = 0;
    tree.drawScoreEnd[0] = tree.drawScoreEnd[1] = 0;
}

} // namespace cavore::test
