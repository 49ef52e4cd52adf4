#include "kpk.h"

#include <cstdlib>
#include <cstring>

namespace zebb {

std::uint8_t* KpkTable = nullptr;
bool KpkBuilt = false;

namespace {

constexpr int kWorkBytes = 8192;
std::uint8_t* Work[8] = {};

int Index(int k1x, int k1y, int k2x, int k2y, int s) { return k1x * 1024 + k1y * 128 + k2x * 16 + k2y * 2 + s; }

int Get(int y, int k1x, int k1y, int k2x, int k2y, int px, int s) {
    return (Work[y][Index(k1x, k1y, k2x, k2y, s)] >> (2 * px)) & 3;
}

void Set(int y, int k1x, int k1y, int k2x, int k2y, int px, int s, int v) {
    std::uint8_t& b = Work[y][Index(k1x, k1y, k2x, k2y, s)];
    b = static_cast<std::uint8_t>((b & ~(3 << (2 * px))) | (v << (2 * px)));
}

int Abs(int v) { return v < 0 ? -v : v; }
bool Inside(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

int Classify(int s, int y, int px, int k1x, int k1y, int k2x, int k2y) {
    if (k1x == k2x && k1y == k2y) return 2;
    if ((k1x == px && k1y == y) || (k2x == px && k2y == y)) return 2;
    if (Abs(k1x - k2x) <= 1 && Abs(k1y - k2y) <= 1) return 2;
    if (s == 0 && k2y == y + 1 && Abs(k2x - px) == 1) return 2;
    if (s == 0 && y == 7) return 1;
    if (s == 1 && Abs(k2x - px) <= 1 && Abs(k2y - y) <= 1 && !(Abs(k1x - px) <= 1 && Abs(k1y - y) <= 1)) return 3;
    return 0;
}

int Decide(int s, int y, int px, int k1x, int k1y, int k2x, int k2y) {
    auto kingOn = [&](int x, int yy) { return (k1x == x && k1y == yy) || (k2x == x && k2y == yy); };
    if (s == 0) {
        int v = 3;
        auto look = [&](int w) {
            if (w == 0) v = 0;
            return w == 1;
        };
        if (y < 7 && !kingOn(px, y + 1) && look(Get(y + 1, k1x, k1y, k2x, k2y, px, 1))) return 1;
        if (y == 1 && !kingOn(px, 2) && !kingOn(px, 3) && look(Get(3, k1x, k1y, k2x, k2y, px, 1))) return 1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if ((dx == 0 && dy == 0) || !Inside(k1x + dx, k1y + dy)) continue;
                if (look(Get(y, k1x + dx, k1y + dy, k2x, k2y, px, 1))) return 1;
            }
        return v;
    }
    int v = 1, moves = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if ((dx == 0 && dy == 0) || !Inside(k2x + dx, k2y + dy)) continue;
            const int w = Get(y, k1x, k1y, k2x + dx, k2y + dy, px, 0);
            if (w == 0) {
                ++moves;
                v = 0;
            } else if (w == 1) {
                ++moves;
            } else if (w == 3) {
                return 3;
            }
        }
    return moves == 0 ? 3 : v;
}

template <typename F>
void Sweep(F f) {
    for (int s = 1; s >= 0; --s)
        for (int y = 7; y >= 1; --y)
            for (int px = 3; px >= 0; --px)
                for (int k1x = 7; k1x >= 0; --k1x)
                    for (int k1y = 7; k1y >= 0; --k1y)
                        for (int k2x = 7; k2x >= 0; --k2x)
                            for (int k2y = 7; k2y >= 0; --k2y) f(s, y, px, k1x, k1y, k2x, k2y);
}

} // namespace

void BuildKpk() {
    KpkTable = static_cast<std::uint8_t*>(std::calloc(24576, 1));
    for (int y = 1; y <= 7; ++y) Work[y] = static_cast<std::uint8_t*>(std::calloc(kWorkBytes, 1));
    Sweep([](int s, int y, int px, int k1x, int k1y, int k2x, int k2y) {
        Set(y, k1x, k1y, k2x, k2y, px, s, Classify(s, y, px, k1x, k1y, k2x, k2y));
    });
    for (int pass = 0; pass < 20; ++pass)
        Sweep([](int s, int y, int px, int k1x, int k1y, int k2x, int k2y) {
            if (Get(y, k1x, k1y, k2x, k2y, px, s) != 0) return;
            const int v = Decide(s, y, px, k1x, k1y, k2x, k2y);
            if (v != 0) Set(y, k1x, k1y, k2x, k2y, px, s, v);
        });
    for (int s = 1; s >= 0; --s)
        for (int y = 6; y >= 1; --y)
            for (int px = 3; px >= 0; --px)
                for (int k1x = 0; k1x < 8; ++k1x)
                    for (int k1y = 0; k1y < 8; ++k1y)
                        for (int k2x = 0; k2x < 8; ++k2x)
                            for (int k2y = 0; k2y < 8; ++k2y)
                                if (Get(y, k1x, k1y, k2x, k2y, px, s) == 1)
                                    KpkTable[(y - 1) * 4096 + k1x * 512 + k1y * 64 + k2x * 8 + k2y] |=
                                        static_cast<std::uint8_t>(1 << (2 * px + s));
    for (int y = 1; y <= 7; ++y) {
        std::free(Work[y]);
        Work[y] = nullptr;
    }
    KpkBuilt = true;
}

void FreeKpk() {
    if (!KpkBuilt) return;
    std::free(KpkTable);
    KpkTable = nullptr;
    KpkBuilt = false;
}

bool KpkWin(int k1x, int k1y, int k2x, int k2y, int px, int y, int s) {
    if (!KpkBuilt || y < 1 || y > 6) return false;
    if (px > 3) {
        px = 7 - px;
        k1x = 7 - k1x;
        k2x = 7 - k2x;
    }
    return (KpkTable[(y - 1) * 4096 + k1x * 512 + k1y * 64 + k2x * 8 + k2y] >> (2 * px + s)) & 1;
}

} // namespace zebb
