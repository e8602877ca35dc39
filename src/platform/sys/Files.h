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

}  // namespace platform
