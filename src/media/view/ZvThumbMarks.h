// Where the media grids tell the thumbnail pipeline that a server is being asked for its list; the
// pipeline plugs in here, and until it does nothing happens. UI thread only.
#pragma once

#include <string>

class ZvThumbMarks {
 public:
  virtual ~ZvThumbMarks() = default;
  // A refresh: the pictures of every address starting with prefix become stale (they stay on
  // screen until new ones replace them) and their failure marks are cleared.
  virtual void InvalidateThumbs(const std::string& prefix) = 0;
  // A page show: only the failure marks of those addresses are cleared, so they are tried again.
  virtual void ClearFailedThumbs(const std::string& prefix) = 0;
};

class ZvNullThumbMarks : public ZvThumbMarks {
 public:
  void InvalidateThumbs(const std::string&) override {}
  void ClearFailedThumbs(const std::string&) override {}
};
