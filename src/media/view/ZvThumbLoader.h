// Where the file cards of the library panels ask for their thumbnails; the thumbnail pipeline
// plugs in here, and until it does nothing is loaded. UI thread only.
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
};

class ZvNullThumbLoader : public ZvThumbLoader {
 public:
  void LoadThumb(const std::string&, platform::UiRef<platform::UiRawImage>) override {}
};
