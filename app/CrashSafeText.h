// Text kept in memory so that it can still be written out from a fatal-signal handler: the storage is
// allocated once and never moves, appends only copy bytes, and writing uses nothing but write(2).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace tamago {

class CrashSafeText {
  public:
    // `ring`: keeps the last `capacity` bytes, dropping the oldest; otherwise keeps the first
    // `capacity` bytes and refuses what does not fit whole (see full()). `resident`: every page of the
    // storage is written now, so the process's resident memory holds all of it from the start instead
    // of growing as the text fills it (a ring that fills within minutes); otherwise the system maps its
    // pages as appends first reach them.
    CrashSafeText(size_t capacity, bool ring, bool resident = false);

    // Answers false when a kept-first text has no room for all of `text` (nothing is added then).
    bool append(std::string_view text);
    bool full() const { return full_.load(std::memory_order_relaxed); }
    size_t capacity() const { return capacity_; }
    // Bytes appended in all; above capacity() a ring has dropped the oldest.
    size_t written() const { return written_.load(std::memory_order_acquire); }
    bool dropped() const { return ring_ && written() > capacity_; }

    // Writes what is kept (a ring: from its oldest whole line on) to `fd`. Async-signal-safe.
    bool writeTo(int fd) const;
    // The same as a string, for the ordinary (non-signal) paths and tests.
    std::string str() const;

  private:
    std::unique_ptr<char[]> data_;
    size_t capacity_;
    bool ring_;
    std::atomic<size_t> written_{0};
    std::atomic<bool> full_{false};
};

// write(2) of all of `text`, retried on short writes and interrupts. Async-signal-safe.
bool writeAll(int fd, const char* text, size_t size);

}  // namespace tamago
