// Appending to and writing out the crash-safe texts.
#include "app/CrashSafeText.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace tamago {

bool writeAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too; retrying it could loop forever on a descriptor that
        // takes nothing.
        if (n <= 0) return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

CrashSafeText::CrashSafeText(size_t capacity, bool ring, bool resident)
    : data_(new char[capacity]), capacity_(capacity), ring_(ring) {
    // Newlines rather than zeros: zeroing fresh storage may be turned into asking for zeroed pages,
    // which the system leaves unmapped until written.
    if (resident) std::fill_n(data_.get(), capacity, '\n');
}

bool CrashSafeText::append(std::string_view text) {
    const size_t at = written_.load(std::memory_order_relaxed);
    if (!ring_) {
        if (at + text.size() > capacity_) {
            full_ = true;
            return false;
        }
        std::memcpy(data_.get() + at, text.data(), text.size());
    } else {
        // Only the last capacity bytes of a longer text can survive.
        if (text.size() > capacity_) text = text.substr(text.size() - capacity_);
        // The copy may wrap round the end. With capacity 10 and 8 bytes written, a text of 5 puts
        // 2 bytes at position 8 and the other 3 at the start.
        const size_t pos = at % capacity_;
        const size_t first = std::min(text.size(), capacity_ - pos);
        std::memcpy(data_.get() + pos, text.data(), first);
        std::memcpy(data_.get(), text.data() + first, text.size() - first);
    }
    // The count is published after the bytes are in place, and written() reads it with acquire, so
    // a first fill never shows bytes not yet copied.
    written_.store(at + text.size(), std::memory_order_release);
    return true;
}

bool CrashSafeText::writeTo(int fd) const {
    const size_t n = written();
    if (!ring_ || n <= capacity_) return writeAll(fd, data_.get(), std::min(n, capacity_));
    // The oldest byte kept sits just after the newest; the line it is part of was cut, so skip it.
    const size_t start = n % capacity_;
    size_t from = start;
    while (from < capacity_ && data_[from] != '\n') ++from;
    if (from < capacity_)
        return writeAll(fd, data_.get() + from + 1, capacity_ - from - 1) && writeAll(fd, data_.get(), start);
    // The older part held no line break, so the cut line runs on into the newer part. If that has
    // none either, no whole line is kept: nothing is written, and the answer is true.
    size_t to = 0;
    while (to < start && data_[to] != '\n') ++to;
    return to >= start || writeAll(fd, data_.get() + to + 1, start - to - 1);
}

// Allocates, which is why a signal handler has to use writeTo instead.
std::string CrashSafeText::str() const {
    std::string out;
    const size_t n = written();
    if (!ring_ || n <= capacity_) return std::string(data_.get(), std::min(n, capacity_));
    const size_t start = n % capacity_;
    out.assign(data_.get() + start, capacity_ - start);
    out.append(data_.get(), start);
    const size_t nl = out.find('\n');
    return nl == std::string::npos ? std::string() : out.substr(nl + 1);
}

}  // namespace tamago
