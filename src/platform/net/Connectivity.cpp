// Whether the device is on a Wi-Fi network, from its network interfaces; the answer is replaceable in tests.
#include "platform/net/Connectivity.h"

#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex& AnswerLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const std::function<bool()>>& Answer() {
  static std::shared_ptr<const std::function<bool()>> answer;
  return answer;
}

}  // namespace

bool AnyNetworkUsesWifi(const std::vector<NetInterface>& interfaces) {
  for (const NetInterface& i : interfaces) {
    // An interface that is up but holds no address is not on any network (not associated yet).
    if (i.up && i.wireless && !i.loopback && !i.ipv4.empty()) return true;
  }
  return false;
}

bool AnyNetworkUsesWifi() {
  std::shared_ptr<const std::function<bool()>> answer;
  {
    std::lock_guard<std::mutex> hold(AnswerLock());
    answer = Answer();
  }
  // Called outside the lock, so an answer may itself take time or set another one.
  if (answer) return (*answer)();
  return AnyNetworkUsesWifi(ListInterfaces());
}

void SetWifiAnswerForTests(std::function<bool()> answer) {
  auto next = answer ? std::make_shared<const std::function<bool()>>(std::move(answer)) : nullptr;
  std::lock_guard<std::mutex> hold(AnswerLock());
  Answer() = std::move(next);
}

}  // namespace platform
