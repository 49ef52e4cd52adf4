#include "book/builtin_book.h"

#include "book/resource_table.h"
#include "platform/resource.h"

PLATFORM_RESOURCE(tarno_builtin_book)

namespace tarno {

void RegisterBuiltInBook()
{
    platform::Resource bytes = tarno_builtin_book();
    RegisterResource("BINARY", "IDR_BIB", bytes.data, bytes.size);
}

} // namespace tarno
