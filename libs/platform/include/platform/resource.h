#pragma once
// Data files embedded into a program at build time.
//
// CMake: embed_resource(<target> FILE <path> SYMBOL <name>)
// Code:  PLATFORM_RESOURCE(<name>)  declares  platform::Resource <name>();
//        call it where the bytes are needed.

#include <cstddef>
#include <string_view>

namespace platform {

struct Resource {
    const unsigned char* data;
    std::size_t size;
    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

} // namespace platform

#define PLATFORM_RESOURCE(name)                                                   \
    extern "C" const unsigned char resource_##name##_begin[];                    \
    extern "C" const unsigned char resource_##name##_end[];                      \
    inline ::platform::Resource name()                                            \
    {                                                                             \
        return {resource_##name##_begin,                                          \
                static_cast<std::size_t>(resource_##name##_end - resource_##name##_begin)}; \
    }
