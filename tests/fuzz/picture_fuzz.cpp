// Picture headers: any bytes through the texture decoder with the caps the sprite loader uses; a
// picture it gives must be within them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "panel/kit/ZvSprites.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TextureLimits limits;
  limits.maxSide = ZvSprites::kMaxSide;
  limits.maxPixels = ZvSprites::kMaxPixels;
  std::string err;
  auto tex = platform::Texture::Decode(fuzzkit::AsView(data, size), &err, limits);
  if (tex && !limits.Allows(tex->Width(), tex->Height())) {
    std::fprintf(stderr, "picture: a %dx%d picture past the caps\n", tex->Width(), tex->Height());
    std::abort();
  }
  if (!tex && err.empty()) {
    std::fprintf(stderr, "picture: refused without a reason\n");
    std::abort();
  }
  return 0;
}
