// Where the file cards of the library panels and the cells of the media grids ask for their
// thumbnails, and where the frame loop drives the pipeline behind them. The null loader loads
// nothing. UI thread only.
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
};

class ZvNullThumbLoader : public ZvThumbLoader {
 public:
  void LoadThumb(const std::string&, platform::UiRef<platform::UiRawImage>) override {}
};
