// Makes every file write of this process fail past a size for one scope (RLIMIT_FSIZE, with the
// SIGXFSZ it raises ignored), so tests can reach the write-failure paths of real files.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    _armed = ::getrlimit(RLIMIT_FSIZE, &_saved) == 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    _armed = _armed && ::sigaction(SIGXFSZ, &ignore, &_savedAction) == 0;
    struct rlimit small = _saved;
    small.rlim_cur = bytes;
    _armed = _armed && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    EXPECT_TRUE(_armed) << "the file-size limit could not be set";
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void Lift() {
    if (!_armed) return;
    ::setrlimit(RLIMIT_FSIZE, &_saved);
    ::sigaction(SIGXFSZ, &_savedAction, nullptr);
    _armed = false;
  }

 private:
  bool _armed = false;
  struct rlimit _saved {};
  struct sigaction _savedAction {};
};
