#pragma once
// The program's resources by type and name: bytes that main enters at start
// (the built-in book) and that the engine looks up later.

#include <cstddef>

namespace tarno {

inline constexpr int kNoSuchResource = 1; // the error number of a failed lookup

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Enters (or replaces) a resource; the bytes stay the caller's.
void RegisterResource(const char* type, const char* name, const unsigned char* data, std::size_t size);
void RemoveResource(const char* type, const char* name);
// True with the bytes; false with error = kNoSuchResource.
bool FindProgramResource(const char* type, const char* name, ResourceBytes& bytes, int& error);

} // namespace tarno
