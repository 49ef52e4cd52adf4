#pragma once
// Little-endian integer fields of the book tools' binary files, written and read byte by byte.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

namespace pelgrave {

template <typename T>
void SchreibenLE(std::ostream& aus, T v)
{
    char b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        b[i] = char((std::uint64_t(v) >> (8 * i)) & 0xff);
    aus.write(b, sizeof(T));
}

template <typename T>
T WortLE(const unsigned char* b)
{
    std::uint64_t w = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        w = (w << 8) | b[i];
    return T(w);
}

// False (v unchanged) at a short read.
template <typename T>
bool LesenLE(std::istream& ein, T& v)
{
    unsigned char b[sizeof(T)];
    if (!ein.read(reinterpret_cast<char*>(b), sizeof(T)))
        return false;
    v = WortLE<T>(b);
    return true;
}

} // namespace pelgrave
