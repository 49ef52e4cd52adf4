#include "app/log.h"

#include <atomic>
#include <cstdarg>

namespace brint {

namespace {

std::atomic<int> log_lock{0};
std::FILE* log_files[kLogSlots];
char log_buffer[16384];

void take_lock()
{
    while (log_lock.exchange(1, std::memory_order_acquire) != 0) {
    }
}

void release_lock() { log_lock.store(0, std::memory_order_release); }

} // namespace

void log_printf(const char* format, ...)
{
    take_lock();
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(log_buffer, sizeof log_buffer, format, args);
    va_end(args);
    if (length > static_cast<int>(sizeof log_buffer) - 1)
        length = sizeof log_buffer - 1;
    for (std::FILE* file : log_files) {
        if (file == nullptr || length <= 0)
            continue;
        std::fwrite(log_buffer, 1, static_cast<size_t>(length), file);
        std::fflush(file);
    }
    release_lock();
}

void game_add_log(std::FILE* file)
{
    take_lock();
    for (std::FILE*& slot : log_files) {
        if (slot == nullptr) {
            slot = file;
            release_lock();
            return;
        }
    }
    release_lock();
    log_printf("game_add_log(): all %d logging file handles are already in use!", kLogSlots);
}

void log_flush()
{
    take_lock();
    for (std::FILE* file : log_files)
        if (file != nullptr)
            std::fflush(file);
    release_lock();
}

void log_clear_targets()
{
    take_lock();
    for (std::FILE*& slot : log_files)
        slot = nullptr;
    release_lock();
}

} // namespace brint
