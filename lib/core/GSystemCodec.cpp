// Big-endian number and length-prefixed string codecs over byte arrays, and flag sets.
#include <string>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace {

// Reads and writes big-endian numbers, length-prefixed Shift-JIS strings and bit flags in
// caller-owned buffers. Every access is range-checked before the buffer is touched, and a failed
// check throws std::out_of_range with the position and size. Strings are built on the number
// codec: a two-byte length, then the encoded bytes. Flags are packed 32 to a word, with flagWord
// finding the word and the callers the bit.
void checkRange(size_t size, int pos, int count, const char* what) {
    // The sum is made in 64 bits, so a large pos and count cannot overflow past the test. A count
    // of 0 at the very end is allowed.
    if (pos < 0 || count < 0 || static_cast<int64_t>(pos) + count > static_cast<int64_t>(size))
        throw std::out_of_range(std::string(what) + ": " + std::to_string(count) + " bytes at " +
                                std::to_string(pos) + " outside a buffer of " + std::to_string(size));
}

uint64_t readBig(std::span<const uint8_t> buffer, int pos, int count, const char* what) {
    checkRange(buffer.size(), pos, count, what);
    uint64_t result = 0;
    // Each step moves the earlier bytes up by eight bits: 01 02 gives 1 * 256 + 2 = 258. Beyond
    // eight bytes the first ones are shifted out.
    for (int i = 0; i < count; ++i) result = (result << 8) | buffer[pos + i];
    return result;
}

// Flag 35 lies in word 1, as bit 3. A negative number would turn into a huge word index and be
// refused.
size_t flagWord(size_t words, int64_t n) {
    const auto word = static_cast<uint64_t>(n) / 32;
    if (word >= words)
        throw std::out_of_range("flag " + std::to_string(n) + " outside a set of " + std::to_string(words) +
                                " words");
    return static_cast<size_t>(word);
}

}  // namespace

// Short reads are not sign-extended: FF FF over two bytes gives 65535, while four FF bytes give
// -1. With more than four bytes only the low 32 bits remain.
int32_t QabLib_GSystem::ConnectRead(std::span<const uint8_t> buffer, int pos, int readByte) {
    return static_cast<int32_t>(static_cast<uint32_t>(readBig(buffer, pos, readByte, "ConnectRead")));
}

int64_t QabLib_GSystem::ConnectReadL(std::span<const uint8_t> buffer, int pos, int readByte) {
    return static_cast<int64_t>(readBig(buffer, pos, readByte, "ConnectReadL"));
}

void QabLib_GSystem::ConnectWrite(int32_t src, std::span<uint8_t> buffer, int pos, int writeByte) {
    ConnectWriteL(src, buffer, pos, writeByte);
}

void QabLib_GSystem::ConnectWriteL(int64_t src, std::span<uint8_t> buffer, int pos, int writeByte) {
    // A larger count would shift a 64-bit value by 64 or more, which is undefined.
    if (writeByte > 8) throw std::out_of_range("ConnectWrite: at most 8 bytes");
    checkRange(buffer.size(), pos, writeByte, "ConnectWrite");
    const auto value = static_cast<uint64_t>(src);
    // The highest requested byte goes first: 258 in two bytes is shifted by 8, then 0, giving 01
    // 02. Higher bits that do not fit are dropped without an error.
    for (int i = 0; i < writeByte; ++i)
        buffer[pos + i] = static_cast<uint8_t>(value >> (8 * (writeByte - 1 - i)));
}

// The limit and the prefix count encoded bytes, not characters or input bytes. The result includes
// the two prefix bytes, so adding it to pos gives the next free position.
int32_t QabLib_GSystem::ConnectWriteString(std::string_view str, std::span<uint8_t> buffer, int pos) {
    const QabBytes bytes = returnShiftJisBytes(str);
    if (bytes.size() > 0xFFFF) throw std::out_of_range("ConnectWriteString: text longer than 65535 bytes");
    const int length = static_cast<int>(bytes.size());
    // Prefix and text are checked together, so a buffer that is too small is left unchanged.
    checkRange(buffer.size(), pos, 2 + length, "ConnectWriteString");
    ConnectWrite(length, buffer, pos, 2);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + pos + 2);
    return length + 2;
}

std::optional<std::string> QabLib_GSystem::ConnectReadString(std::span<const uint8_t> buffer, int pos) {
    const int length = ConnectRead(buffer, pos, 2);
    // A zero length yields no value, so an empty string written earlier reads back as nullopt and
    // not as "".
    if (length == 0) return std::nullopt;
    checkRange(buffer.size(), pos + 2, length, "ConnectReadString");
    return pri_byteShiftJis(buffer.subspan(static_cast<size_t>(pos) + 2, static_cast<size_t>(length)));
}

// The sign selects the question: 5 asks whether flag 5 is set, -5 whether it is clear. Number 0 is
// true without looking at the set.
bool QabLib_GSystem::checkFlag(std::span<const int32_t> h_ef, int32_t h_num) {
    if (h_num == 0) return true;
    // Widened before negation, because the lowest 32-bit value has no positive counterpart.
    const int64_t n = h_num < 0 ? -static_cast<int64_t>(h_num) : h_num;
    const auto word = static_cast<uint32_t>(h_ef[flagWord(h_ef.size(), n)]);
    const bool set = (word >> (n % 32)) & 1u;
    return h_num > 0 ? set : !set;
}

// Returns false whatever the bit was before, so the result says nothing about the change; a bad
// number throws instead.
bool QabLib_GSystem::flagOn(std::span<int32_t> h_ef, int32_t h_num) {
    if (h_num < 0) throw std::out_of_range("flagOn: negative flag " + std::to_string(h_num));
    int32_t& word = h_ef[flagWord(h_ef.size(), h_num)];
    // The mask is unsigned so that bit 31 can be formed without signed overflow.
    word = static_cast<int32_t>(static_cast<uint32_t>(word) | (1u << (h_num % 32)));
    return false;
}

bool QabLib_GSystem::flagOFF(std::span<int32_t> h_ef, int32_t h_num) {
    if (h_num < 0) throw std::out_of_range("flagOFF: negative flag " + std::to_string(h_num));
    int32_t& word = h_ef[flagWord(h_ef.size(), h_num)];
    // The inverted mask keeps the other 31 bits: flag 35 clears only bit 3 of word 1.
    word = static_cast<int32_t>(static_cast<uint32_t>(word) & ~(1u << (h_num % 32)));
    return false;
}

}  // namespace tamago
