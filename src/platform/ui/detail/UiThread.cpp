// Remembers which thread owns the UI tree.
#include "platform/ui/UiThread.h"

#include <atomic>
#include <thread>

namespace platform {
namespace {
std::atomic<std::thread::id> gUiThread{};
}

void BindUiThread() { gUiThread.store(std::this_thread::get_id()); }

bool OnUiThread() {
  std::thread::id id = gUiThread.load();
  return id == std::thread::id() || id == std::this_thread::get_id();
}
}  // namespace platform
