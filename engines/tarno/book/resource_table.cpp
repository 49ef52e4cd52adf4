#include "book/resource_table.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarno {

namespace {

struct Entry {
    std::string type;
    std::string name;
    ResourceBytes bytes;
};

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Entry>& Table()
{
    static std::vector<Entry> table;
    return table;
}

} // namespace

void RegisterResource(const char* type, const char* name, const unsigned char* data, std::size_t size)
{
    std::lock_guard<std::mutex> guard(TableLock());
    for (Entry& e : Table())
        if (e.type == type && e.name == name) {
            e.bytes = {data, size};
            return;
        }
    Table().push_back({type, name, {data, size}});
}

void RemoveResource(const char* type, const char* name)
{
    std::lock_guard<std::mutex> guard(TableLock());
    std::vector<Entry>& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->type == type && it->name == name) {
            table.erase(it);
            return;
        }
}

bool FindProgramResource(const char* type, const char* name, ResourceBytes& bytes, int& error)
{
    std::lock_guard<std::mutex> guard(TableLock());
    for (const Entry& e : Table())
        if (e.type == type && e.name == name) {
            bytes = e.bytes;
            return true;
        }
    error = kNoSuchResource;
    return false;
}

} // namespace tarno
