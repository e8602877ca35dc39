// The request bridge of the media panels: each request runs on a worker, the UI thread polls it
// once a frame and gets the reply text (or "__ERR__超时" after 9 s of frame time) on its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
class Clock;
class Scheduler;
}  // namespace platform

// Reply texts: the body as UTF-8 text; "__ERR__" and a reason; "__NEEDLOGIN" for a POST
// answered with 401.
struct ZvVxReply {
  static constexpr const char* kErr = "__ERR__";
  static constexpr const char* kNeedLogin = "__NEEDLOGIN";
  static constexpr const char* kTimedOut = "__ERR__超时";
  static bool IsErr(const std::string& reply) { return reply.rfind(kErr, 0) == 0; }
  // Either failure form.
  static bool IsFailure(const std::string& reply) { return reply.rfind("__", 0) == 0; }
};

// One request in flight, as the UI thread sees it.
class ZvVxCall {
 public:
  struct Slot {
    std::atomic<bool> finished{false};
    std::string reply;  // written before finished is set
  };

  ZvVxCall(std::shared_ptr<Slot> slot, const platform::Clock& clock, double deadline, std::string url,
           std::function<void(const std::string&)> done);
  ZvVxCall(const ZvVxCall&) = delete;
  ZvVxCall& operator=(const ZvVxCall&) = delete;

  // UI thread, once a frame: false while the worker runs and the deadline (frame time) has not
  // passed. Otherwise calls done once, with the reply or "__ERR__超时", and returns true; a late
  // reply is dropped. Dropping the call before then drops done with it.
  bool Poll();
  bool Done() const { return _done == nullptr; }

 private:
  std::shared_ptr<Slot> _slot;
  const platform::Clock& _clock;
  double _deadline;
  std::string _url;
  std::function<void(const std::string&)> _done;
};

class ZvVxBridge {
 public:
  static constexpr int kRequestMs = 6000;
  static constexpr double kWaitSec = 9.0;

  // Requests run on pool; the deadline counts the clock's frame time. requestMs is the client's
  // limit of each exchange (tests shorten it).
  ZvVxBridge(platform::Scheduler& pool, const platform::Clock& clock, int requestMs = kRequestMs);
  ZvVxBridge(const ZvVxBridge&) = delete;
  ZvVxBridge& operator=(const ZvVxBridge&) = delete;

  // One request, blocking (a worker's call): GET when json is empty, else POST. With an owner id
  // a POST carries the cookie that owner got from the same base address and stores a new one.
  std::string VxHttpSync(const std::string& url, const std::string& json, const std::string& ownerId);

  // Starts VxHttpSync on a worker; the caller polls the call once a frame until Poll is true.
  std::shared_ptr<ZvVxCall> VxHttp(const std::string& url, const std::string& json,
                                   std::function<void(const std::string&)> done, const std::string& ownerId);

  // The stored cookie of an owner for the base address of url; "" when none.
  std::string CookieFor(const std::string& ownerId, const std::string& url) const;

 private:
  struct Shared {
    int requestMs;
    mutable std::mutex lock;  // guards _vxCookies
    // (owner id, base address) -> name=value
    std::map<std::pair<std::string, std::string>, std::string> _vxCookies;
  };
  static std::string Exchange(Shared& shared, const std::string& url, const std::string& json,
                              const std::string& ownerId);

  platform::Scheduler& _pool;
  const platform::Clock& _clock;
  std::shared_ptr<Shared> _shared;
};
