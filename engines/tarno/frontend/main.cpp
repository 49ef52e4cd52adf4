#include "book/builtin_book.h"
#include "frontend/protocol_manager.h"

int main(int argc, char** argv)
{
    tarno::RegisterBuiltInBook();
    return tarno::TarnoMain(argc, argv);
}
