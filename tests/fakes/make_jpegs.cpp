// Writes N JPEG pictures of a given size for the fake echo agent:
//   zv_make_jpegs OUT_DIR COUNT WIDTH HEIGHT [QUALITY]  ->  OUT_DIR/frame_000.jpg ...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/JpegMaker.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s OUT_DIR COUNT WIDTH HEIGHT [QUALITY]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const int quality = argc > 5 ? std::atoi(argv[5]) : 60;
  if (count <= 0 || count > 10000 || w <= 0 || h <= 0 || w > 8192 || h > 8192 || quality < 1 || quality > 100) {
    std::fprintf(stderr, "bad arguments\n");
    return 2;
  }
  for (int i = 0; i < count; ++i) {
    std::string jpeg = jpegmaker::Make(w, h, quality, uint32_t(i + 1));
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%03d.jpg", i);
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (jpeg.empty() || !f || std::fwrite(jpeg.data(), 1, jpeg.size(), f) != jpeg.size()) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
