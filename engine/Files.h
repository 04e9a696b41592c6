// Whole-file reads of regular files of bounded size, atomic whole-file writes, and the advisory lock
// that keeps two processes from rewriting the same data folder's files at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamago {

// Large enough for every resource the game ships (the longest tune is about 3 MB).
inline constexpr size_t kMaxReadBytes = size_t{64} << 20;

// Why a read gave nothing. `reason` follows "<path>: ", for example "it is a folder, not a file".
struct FileReadError {
    enum class Kind { Missing, NotRegular, TooLarge, Failed } kind = Kind::Failed;
    std::string reason;
};

// The whole file, if it is a regular file of at most `maxBytes`. Folders, pipes, sockets and devices
// are refused without waiting on them (opening never blocks); nothing here throws.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                  size_t maxBytes = kMaxReadBytes,
                                                  FileReadError* error = nullptr);
// The first `maxBytes` of a regular file of any size (refused as readFileBytes refuses), for a file too
// large to read whole whose head is still worth having.
std::optional<std::vector<uint8_t>> readFileHead(const std::filesystem::path& path, size_t maxBytes,
                                                 FileReadError* error = nullptr);
// "<path>: <reason>", for one line of a message.
std::string describeReadError(const std::filesystem::path& path, const FileReadError& error);

// Writes into a temporary file ".<name>.XXXXXX" in the same folder, flushes it to disk, renames it
// over `path` and flushes the folder, so a crash, a full disk or a power cut leaves either the old
// file or the new one, never a truncated one. Answers false (and leaves any old file untouched) when
// any step fails.
// A `path` that is a symbolic link stays one: the file it points to is replaced (in that file's folder).
// The file gets `permissions` less the user's umask, as a file made by open() would: 0666 for most,
// kPrivateFile for what is the user's own (the save and its copies).
inline constexpr unsigned kPrivateFile = 0600;
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         unsigned permissions = 0666);
bool writeFileAtomically(const std::filesystem::path& path, const std::string& text,
                         unsigned permissions = 0666);
// Whether writeFileAtomically and syncFolder flush to disk (on unless turned off). Only programs that
// write thousands of throwaway files to a memory file system (the fuzzers) turn it off.
void setFlushToDisk(bool on);
// Tests only: while on, every atomic write runs out of room part way, as on a full disk (the old file
// stays, the temporary goes).
void simulateFullDisk(bool on);

// Flushes a folder's entries (a rename or a link inside it) to disk; false when it cannot.
bool syncFolder(const std::filesystem::path& folder);
// Creates `path` as a new file holding `bytes`: never over an existing file and never through a link,
// even a dangling one (O_EXCL | O_NOFOLLOW). False when the name is taken (`taken` then says so) or the
// write fails; a half-written file is removed.
bool writeNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, bool* taken = nullptr,
                  unsigned permissions = 0666);
// Removes the temporaries that a writer killed between its write and its rename left beside `path`;
// answers how many. Call it only while no other writer of `path` can run (under a FolderLock).
int removeLeftoverTemporaries(const std::filesystem::path& path);

// Storage that the platform keeps beyond the process (a browser's persistent storage): told after
// every completed atomic write and every new file (writeNewFile) so it can store them, and asked before
// a FolderLock is taken whether another instance of the program (another tab) holds the data (then
// `why` says so). Unset on the desktop.
struct StorageHooks {
    void (*written)(const std::filesystem::path& path) = nullptr;
    bool (*heldElsewhere)(const std::filesystem::path& folder, std::string* why) = nullptr;
};
void setStorageHooks(StorageHooks hooks);

// Files that arrive after the program has started (a browser page fetches the tunes and the pictures
// of the screens past the title while the title shows): whether `path` is one still on its way, and
// whether any picture or font is (the tunes aside). A reader that finds such a file missing waits for
// it instead of giving up. Unset, and never true, on the desktop.
struct ArrivalHooks {
    bool (*onItsWay)(const std::filesystem::path& path) = nullptr;
    bool (*picturesOnTheirWay)() = nullptr;
};
void setArrivalHooks(ArrivalHooks hooks);
bool fileOnItsWay(const std::filesystem::path& path);
bool picturesOnTheirWay();

// An exclusive advisory lock (flock) on a folder, held while the object lives. Cooperating processes
// take it around every read-modify-write of the folder's files.
class FolderLock {
  public:
    // Tries for up to `wait`; none when another process still holds it (`why` says so) or the folder
    // cannot be opened.
    static std::optional<FolderLock> acquire(const std::filesystem::path& folder,
                                             std::chrono::milliseconds wait, std::string* why = nullptr);
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace tamago
