// Where the file cards of the library panels and the cells of the media grids ask for their
// thumbnails, and where the frame loop and the media-list notices drive the pipeline behind them.
// The null loader loads nothing. UI thread only.
#pragma once

#include <string>

#include "platform/ui/UiRef.h"

namespace platform {
class UiRawImage;
}

class ZvThumbLoader {
 public:
  virtual ~ZvThumbLoader() = default;
  // Shows the picture at url in the image once it has arrived; the image may be gone by then.
  virtual void LoadThumb(const std::string& url, platform::UiRef<platform::UiRawImage> image) = 0;
  // Once per frame: finished downloads are decoded and shown, queued ones started.
  virtual void PumpThumbs() {}
  // The cached pictures of addresses under prefix become stale (they stay shown until their next
  // download replaces them) and their failure marks go.
  virtual void InvalidateThumbs(const std::string& /*prefix*/) {}
  // The failure marks of addresses under prefix go, so their next LoadThumb downloads again.
  virtual void ClearFailedThumbs(const std::string& /*prefix*/) {}
};

class ZvNullThumbLoader : public ZvThumbLoader {
 public:
  void LoadThumb(const std::string&, platform::UiRef<platform::UiRawImage>) override {}
};
