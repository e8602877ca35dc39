// File helpers: plain-name checks, paths, bounded reads and atomic owner-only replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kDefaultReadCap = size_t{256} << 20;  // 256 MiB

// True for a single path part: not empty, not "." or "..", no '/', '\\' or NUL.
bool IsPlainFileName(std::string_view name);
// `dir` + "/" + `name`, without doubling a slash; either part empty gives the other.
std::string JoinPath(std::string_view dir, std::string_view name);
// Creates `path` and its missing parents (owner-only); true when it exists as a folder after.
bool EnsureDir(const std::string& path, std::string* err);
bool FileExists(const std::string& path);   // a regular file
int64_t FileSize(const std::string& path);  // -1 when missing or not a regular file
// The whole file; nullopt with a reason when it cannot be read or is larger than `maxBytes`.
std::optional<std::string> ReadFile(const std::string& path, std::string* err, size_t maxBytes = kDefaultReadCap);
// Replaces `path` with `data`: writes a uniquely named temporary file beside it (mode 0600),
// flushes it to disk and renames it over `path`. On failure the old file is untouched and the
// temporary file is gone.
bool AtomicWriteFile(const std::string& path, std::string_view data, std::string* err);
// Appends `data`, creating the file owner-only when missing.
bool AppendFile(const std::string& path, std::string_view data);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);

// Bytes an ordinary writer may still put on the disk that holds `path`; -1 when unknown.
int64_t FreeDiskBytes(const std::string& path);
// Deletes the regular files directly in `dir` whose names end in `suffix` and that were last
// modified before `beforeUtcMs`; gives how many went.
int RemoveFilesModifiedBefore(const std::string& dir, std::string_view suffix, int64_t beforeUtcMs);

// A file that replaces another whole: created owner-only under a temporary name, written in
// pieces, then made durable and renamed over its final name (Commit), or deleted (Discard). The
// file is flushed to disk once, before the rename, and its folder once after, so a crash leaves
// the old file or the new one whole. Error texts are the system's message alone.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates or truncates `tempPath` (mode 0600; a symbolic link there is refused).
  bool Open(const std::string& tempPath, std::string* err);
  bool Write(std::string_view data, std::string* err);
  // Flushes and closes the file and renames it over `finalPath`, then flushes the folder. On
  // failure the temporary file is gone and `finalPath` is as it was.
  bool Commit(const std::string& finalPath, std::string* err);
  // Closes and deletes the temporary file (nothing when none is open).
  void Discard();
  bool IsOpen() const { return _fd >= 0; }

 private:
  int _fd = -1;
  std::string _temp;
};

// A regular file opened for reading. It keeps giving the bytes of the file as opened, also after
// another file has been renamed over its name.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { Close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const std::string& path, std::string* err);
  // The size when opened; -1 when not open.
  int64_t Size() const { return _size; }
  // Up to `n` bytes from where the last read ended; *got is 0 at the end of the file.
  bool Read(char* buf, size_t n, size_t* got, std::string* err);
  void Close();

 private:
  int _fd = -1;
  int64_t _size = -1;
};

}  // namespace platform
