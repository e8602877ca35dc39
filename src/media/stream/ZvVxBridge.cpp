// The media-panel request bridge and its cookie store.
#include "media/stream/ZvVxBridge.h"

#include <exception>

#include "media/stream/ZvHttp.h"
#include "model/ZvLog.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Scheduler.h"
#include "platform/text/Utf8.h"

namespace {

// "http://host:port" of an address: everything before the path, query or fragment.
std::string BaseOf(const std::string& url) {
  size_t from = url.find("://");
  from = from == std::string::npos ? 0 : from + 3;
  size_t end = url.find_first_of("/?#", from);
  return url.substr(0, end);
}

}  // namespace

ZvVxCall::ZvVxCall(std::shared_ptr<Slot> slot, const platform::Clock& clock, double deadline, std::string url,
                   std::function<void(const std::string&)> done)
    : _slot(std::move(slot)), _clock(clock), _deadline(deadline), _url(std::move(url)), _done(std::move(done)) {}

bool ZvVxCall::Poll() {
  if (!_done) return true;
  std::string reply;
  if (_slot->finished.load(std::memory_order_acquire)) {
    reply = std::move(_slot->reply);  // the worker is done with it
  } else if (_clock.FrameTime() >= _deadline) {
    ZvLog::W("Vexlo 面板：请求超时 {0}", _url);
    reply = ZvVxReply::kTimedOut;
  } else {
    return false;
  }
  auto done = std::move(_done);
  _done = nullptr;
  done(reply);
  return true;
}

ZvVxBridge::ZvVxBridge(platform::Scheduler& pool, const platform::Clock& clock, int requestMs)
    : _pool(pool), _clock(clock), _shared(std::make_shared<Shared>()) {
  _shared->requestMs = requestMs;
}

std::string ZvVxBridge::Exchange(Shared& shared, const std::string& url, const std::string& json,
                                 const std::string& ownerId) {
  std::string cookie;
  const std::string base = BaseOf(url);
  if (!ownerId.empty()) {
    std::lock_guard lock(shared.lock);
    auto it = shared._vxCookies.find({ownerId, base});
    if (it != shared._vxCookies.end()) cookie = it->second;
  }
  std::optional<std::string> body;
  if (json.empty()) {
    body = ZvHttp::Get(url, shared.requestMs);
  } else {
    body = ZvHttp::Post(url, json, shared.requestMs, cookie);
    if (ZvHttp::LastStatus == 401) return ZvVxReply::kNeedLogin;
    if (!ZvHttp::LastSetCookie.empty() && !ownerId.empty()) {
      std::lock_guard lock(shared.lock);
      shared._vxCookies[{ownerId, base}] = ZvHttp::LastSetCookie;
    }
  }
  if (body && !body->empty()) return platform::DecodeUtf8Lossy(*body);
  // A successful POST with an empty body leaves no error: a bare "__ERR__". (A GET names its
  // empty body itself, "空响应".)
  return std::string(ZvVxReply::kErr) + ZvHttp::LastError;
}

std::string ZvVxBridge::VxHttpSync(const std::string& url, const std::string& json, const std::string& ownerId) {
  return Exchange(*_shared, url, json, ownerId);
}

std::shared_ptr<ZvVxCall> ZvVxBridge::VxHttp(const std::string& url, const std::string& json,
                                             std::function<void(const std::string&)> done, const std::string& ownerId) {
  auto slot = std::make_shared<ZvVxCall::Slot>();
  auto call = std::make_shared<ZvVxCall>(slot, _clock, _clock.FrameTime() + kWaitSec, url, std::move(done));
  // The worker holds only the shared store and the slot: a late reply finds the call gone and
  // lands in the slot, never in the panel.
  _pool.Post([shared = _shared, slot, url, json, ownerId] {
    std::string reply;
    try {
      reply = Exchange(*shared, url, json, ownerId);
    } catch (const std::exception& e) {
      reply = std::string(ZvVxReply::kErr) + e.what();
    }
    slot->reply = std::move(reply);
    slot->finished.store(true, std::memory_order_release);
  });
  return call;
}

std::string ZvVxBridge::CookieFor(const std::string& ownerId, const std::string& url) const {
  std::lock_guard lock(_shared->lock);
  auto it = _shared->_vxCookies.find({ownerId, BaseOf(url)});
  return it == _shared->_vxCookies.end() ? std::string() : it->second;
}
