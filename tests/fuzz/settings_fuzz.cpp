// The host's stored files: any bytes as settings.json and as project.json, read the way start-up
// reads them; settings that were read are written back and must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzKit.h"
#include "host/ZvHostStore.h"
#include "model/ZvProject.h"

namespace {

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ZvHostStore store(fuzzkit::ScratchDir() + "/data");
  static const bool made = [] {
    std::string err;
    return store.EnsureFolders(&err);
  }();
  if (!made) fuzzkit::Die("cannot create the data folder");
  const std::string_view bytes = fuzzkit::AsView(data, size);

  Put(store.SettingsPath(), bytes);
  std::string err;
  if (auto s = store.ReadSettings(&err)) {
    const bool echo = s->echoView.value_or(false);
    store.QueueSettings(s->lastPage, echo);
    store.FlushSettings();
    auto back = store.ReadSettings(&err);
    if (!back || back->lastPage != s->lastPage || back->echoView != std::optional<bool>(echo)) {
      std::fprintf(stderr, "settings: written settings read back differently (%s)\n", err.c_str());
      std::abort();
    }
  }

  Put(store.ProjectJsonPath(), bytes);
  ZvHostStore::StoredProject stored;
  if (store.ReadProject(&stored, &err) && !stored.project) {
    std::fprintf(stderr, "settings: a project read succeeded without a model\n");
    std::abort();
  }
  return 0;
}
