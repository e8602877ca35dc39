// POSIX implementation of the file helpers.
#include "platform/sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace platform {
namespace {

void SetErr(std::string* err, const std::string& what, int code) {
  if (err) *err = what + ": " + std::strerror(code);
}

bool WriteAll(int fd, std::string_view data, int* code) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *code = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SetMessage(std::string* err, int code) {
  if (err) *err = std::strerror(code);
}

void SyncFolderOf(const std::string& path) {
  int dirFd = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// Unique per process and call, and unpredictable across processes.
std::string TempNameFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t salt = std::random_device{}();
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(salt & 0xffffff);
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  std::string out(dir);
  bool dirSlash = out.back() == '/';
  bool nameSlash = name.front() == '/';
  if (dirSlash && nameSlash) {
    name.remove_prefix(1);
  } else if (!dirSlash && !nameSlash) {
    out += '/';
  }
  out += name;
  return out;
}

bool EnsureDir(const std::string& path, std::string* err) {
  if (path.empty()) {
    if (err) *err = "empty folder path";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    if (err) *err = path + ": exists and is not a folder";
    return false;
  }
  // Create each missing level from the top down.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      SetErr(err, part, errno);
      return false;
    }
  }
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (err) *err = path + ": not a folder";
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::optional<std::string> ReadFile(const std::string& path, std::string* err, size_t maxBytes) {
  // Non-blocking open so that a FIFO in place of the file cannot hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetErr(err, path, errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int code = errno;
    ::close(fd);
    if (err) *err = path + (code ? std::string(": ") + std::strerror(code) : ": not a regular file");
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    if (err) *err = path + ": larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErr(err, path, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read; the cap still holds.
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      if (err) *err = path + ": larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

bool AtomicWriteFile(const std::string& path, std::string_view data, std::string* err) {
  if (path.empty()) {
    if (err) *err = "empty file path";
    return false;
  }
  std::string temp = TempNameFor(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetErr(err, temp, errno);
    return false;
  }
  int code = 0;
  bool ok = true;
  // The mode is set explicitly so that a loose umask cannot widen it.
  if (::fchmod(fd, 0600) != 0) {
    code = errno;
    ok = false;
  }
  if (ok) ok = WriteAll(fd, data, &code);
  if (ok && ::fsync(fd) != 0) {
    code = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    code = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    SetErr(err, path, code);
    return false;
  }
  // Makes the rename itself durable; a failure here does not undo the replacement.
  SyncFolderOf(path);
  return true;
}

bool AppendFile(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  int code = 0;
  bool ok = WriteAll(fd, data, &code);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

int64_t FreeDiskBytes(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int RemoveFilesModifiedBefore(const std::string& dir, std::string_view suffix, int64_t beforeUtcMs) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
    std::string path = JoinPath(dir, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    int64_t modifiedMs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (modifiedMs < beforeUtcMs && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _temp(std::move(other._temp)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    _fd = std::exchange(other._fd, -1);
    _temp = std::move(other._temp);
  }
  return *this;
}

bool ReplacingFile::Open(const std::string& tempPath, std::string* err) {
  Discard();
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetMessage(err, errno);
    return false;
  }
  // An older file of that name may have had another mode; a loose umask cannot widen it either.
  if (::fchmod(fd, 0600) != 0) {
    SetMessage(err, errno);
    ::close(fd);
    ::unlink(tempPath.c_str());
    return false;
  }
  _fd = fd;
  _temp = tempPath;
  return true;
}

bool ReplacingFile::Write(std::string_view data, std::string* err) {
  if (_fd < 0) {
    SetMessage(err, EBADF);
    return false;
  }
  int code = 0;
  if (!WriteAll(_fd, data, &code)) {
    SetMessage(err, code);
    return false;
  }
  return true;
}

bool ReplacingFile::Commit(const std::string& finalPath, std::string* err) {
  if (_fd < 0) {
    SetMessage(err, EBADF);
    return false;
  }
  int code = 0;
  if (::fsync(_fd) != 0) code = errno;
  if (::close(_fd) != 0 && code == 0) code = errno;
  _fd = -1;
  if (code == 0 && ::rename(_temp.c_str(), finalPath.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(_temp.c_str());
    _temp.clear();
    SetMessage(err, code);
    return false;
  }
  _temp.clear();
  SyncFolderOf(finalPath);
  return true;
}

void ReplacingFile::Discard() {
  if (_fd >= 0) {
    ::close(_fd);
    _fd = -1;
  }
  if (!_temp.empty()) {
    ::unlink(_temp.c_str());
    _temp.clear();
  }
}

bool FileReader::Open(const std::string& path, std::string* err) {
  Close();
  // Non-blocking open so that a FIFO in place of the file cannot hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetMessage(err, errno);
    return false;
  }
  struct stat st {};
  int code = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL);
  if (code != 0) {
    ::close(fd);
    SetMessage(err, code);
    return false;
  }
  _fd = fd;
  _size = static_cast<int64_t>(st.st_size);
  return true;
}

bool FileReader::Read(char* buf, size_t n, size_t* got, std::string* err) {
  *got = 0;
  if (_fd < 0) {
    SetMessage(err, EBADF);
    return false;
  }
  for (;;) {
    ssize_t r = ::read(_fd, buf, n);
    if (r >= 0) {
      *got = static_cast<size_t>(r);
      return true;
    }
    if (errno == EINTR) continue;
    SetMessage(err, errno);
    return false;
  }
}

void FileReader::Close() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  _size = -1;
}

}  // namespace platform
