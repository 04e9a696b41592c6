// POSIX implementation of the file helpers.
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace tamago {

namespace {

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

std::optional<std::vector<uint8_t>> refuse(FileReadError* error, FileReadError::Kind kind,
                                           std::string reason) {
    if (error) *error = {kind, std::move(reason)};
    return std::nullopt;
}

// Opens `path` to read, non-blocking so that opening a pipe with no writer cannot hang, and checks
// that it is a regular file before anything is read: its descriptor, or -1 with `error` told.
int openRegularFile(const std::filesystem::path& path, struct stat& st, FileReadError* error) {
    using Kind = FileReadError::Kind;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            refuse(error, Kind::Missing, "it does not exist");
        else
            refuse(error, Kind::Failed, std::string("it cannot be opened: ") + std::strerror(err));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mode = st.st_mode;
        ::close(fd);
        refuse(error, Kind::NotRegular, std::string("it is ") + kindOfFile(mode) + ", not a file");
        return -1;
    }
    return fd;
}

// Reads from `fd` into `bytes` past `done` until they are full or the file ends: true at its end,
// false when full; a failed read closes `fd` and is told in `error` (none).
std::optional<bool> readUntilFullOrEnd(int fd, std::vector<uint8_t>& bytes, size_t& done,
                                       FileReadError* error) {
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            refuse(error, FileReadError::Kind::Failed,
                   std::string("it cannot be read: ") + std::strerror(err));
            return std::nullopt;
        }
        if (n == 0) return true;
        done += static_cast<size_t>(n);
    }
    return false;
}

StorageHooks storageHooks;

bool isTemporaryOf(const std::string& entry, const std::string& name) {
    // ".<name>." followed by the six characters mkstemp chose.
    const std::string prefix = "." + name + ".";
    return entry.size() == prefix.size() + 6 && entry.starts_with(prefix);
}

}  // namespace

namespace {
bool gFlushToDisk = true;
bool gFullDisk = false;
}  // namespace

void simulateFullDisk(bool on) {
    gFullDisk = on;
}

void setFlushToDisk(bool on) {
    gFlushToDisk = on;
}

bool syncFolder(const std::filesystem::path& folder) {
    if (!gFlushToDisk) return true;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, size_t maxBytes,
                                                  FileReadError* error) {
    using Kind = FileReadError::Kind;
    struct stat st {};
    const int fd = openRegularFile(path, st, error);
    if (fd < 0) return std::nullopt;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return refuse(error, Kind::TooLarge,
                      "it is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                          std::to_string(maxBytes) + ")");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // The size can change under us: read at most one byte past the limit to notice growth.
    while (true) {
        const std::optional<bool> ended = readUntilFullOrEnd(fd, bytes, done, error);
        if (!ended) return std::nullopt;
        if (*ended || bytes.size() > maxBytes) break;
        bytes.resize(std::min(maxBytes + 1, bytes.size() + 4096));
    }
    ::close(fd);
    if (done > maxBytes)
        return refuse(error, Kind::TooLarge,
                      "it is too large (more than " + std::to_string(maxBytes) + " bytes)");
    bytes.resize(done);
    return bytes;
}

std::optional<std::vector<uint8_t>> readFileHead(const std::filesystem::path& path, size_t maxBytes,
                                                 FileReadError* error) {
    struct stat st {};
    const int fd = openRegularFile(path, st, error);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes(maxBytes);
    size_t done = 0;
    if (!readUntilFullOrEnd(fd, bytes, done, error)) return std::nullopt;
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

std::string describeReadError(const std::filesystem::path& path, const FileReadError& error) {
    return path.string() + ": " + error.reason;
}

namespace {

// The process's umask as it is now: from /proc, which reads it without changing it; elsewhere by setting
// and restoring it.
mode_t userMask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

// Writes every byte, resuming after an interrupted or short write.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& given, std::span<const uint8_t> bytes,
                         unsigned permissions) {
    // A link stays a link: the file it names is the one replaced (a link to nothing gets its file).
    std::error_code linkEc;
    std::filesystem::path path = given;
    for (int hops = 0; hops < 8 && std::filesystem::is_symlink(path, linkEc); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, linkEc);
        if (linkEc) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    // A full disk (tests only) takes the first half and then has no room, as a real one would.
    bool ok = !gFullDisk && writeAll(fd, bytes);
    if (gFullDisk) writeAll(fd, bytes.first(bytes.size() / 2));
    ok = ok && ::fchmod(fd, static_cast<mode_t>(permissions) & ~userMask() & 0777) == 0 &&
         (!gFlushToDisk || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // The rename is done; without this a power cut could still bring the old file back. A folder that
    // cannot be synced (some file systems refuse) does not undo the completed write.
    syncFolder(path.parent_path());
    if (storageHooks.written) storageHooks.written(path);
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& text, unsigned permissions) {
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                               permissions);
}

bool writeNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, bool* taken,
                  unsigned permissions) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          static_cast<mode_t>(permissions & 0777));
    if (taken) *taken = fd < 0 && errno == EEXIST;
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    ok = (!gFlushToDisk || ::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(path.c_str());
    if (ok && storageHooks.written) storageHooks.written(path);
    return ok;
}

int removeLeftoverTemporaries(const std::filesystem::path& path) {
    std::error_code ec;
    const std::string name = path.filename().string();
    int removed = 0;
    for (auto it = std::filesystem::directory_iterator(path.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!isTemporaryOf(entry, name) || !it->is_regular_file(ec)) continue;
        std::error_code rm;
        if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

namespace {
ArrivalHooks arrivalHooks;
}  // namespace

void setArrivalHooks(ArrivalHooks hooks) {
    arrivalHooks = hooks;
}

bool fileOnItsWay(const std::filesystem::path& path) {
    return arrivalHooks.onItsWay && arrivalHooks.onItsWay(path);
}

bool picturesOnTheirWay() {
    return arrivalHooks.picturesOnTheirWay && arrivalHooks.picturesOnTheirWay();
}

void setStorageHooks(StorageHooks hooks) {
    storageHooks = hooks;
}

std::optional<FolderLock> FolderLock::acquire(const std::filesystem::path& folder,
                                              std::chrono::milliseconds wait, std::string* why) {
    if (storageHooks.heldElsewhere && storageHooks.heldElsewhere(folder, why)) return std::nullopt;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot open " + folder.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if ((err != EWOULDBLOCK && err != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            if (why)
                *why = err == EWOULDBLOCK ? "another tamago is using " + folder.string()
                                          : "cannot lock " + folder.string() + ": " + std::strerror(err);
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return FolderLock(fd);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace tamago
