#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

LoadedLibrary::~LoadedLibrary() { close(); }

bool LoadedLibrary::open(const std::string& path)
{
    close();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : (path + ": cannot be loaded");
        return false;
    }
    error_.clear();
    return true;
}

void LoadedLibrary::close()
{
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void* LoadedLibrary::symbol(const std::string& name)
{
    if (!handle_) {
        error_ = "no library is loaded";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name.c_str());
    if (!address) {
        const char* why = ::dlerror();
        error_ = why ? why : (name + ": not found");
    }
    return address;
}

} // namespace platform
