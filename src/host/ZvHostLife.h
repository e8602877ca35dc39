// A checked handle on the host for worker items: empty once the host has stopped or is gone.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

class ZvHost;

// Worker items hold a shared_ptr to this instead of the host. While a lease is held the host
// stays alive; Stop makes every later Enter fail, so work queued before it is dropped.
class ZvHostLife {
 public:
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& o) noexcept : _life(o._life), _host(o._host) {
      o._life = nullptr;
      o._host = nullptr;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (_life) _life->Leave();
    }
    explicit operator bool() const { return _host != nullptr; }
    ZvHost& operator*() const { return *_host; }
    ZvHost* operator->() const { return _host; }

   private:
    friend class ZvHostLife;
    Lease(ZvHostLife* life, ZvHost* host) : _life(life), _host(host) {}
    ZvHostLife* _life = nullptr;
    ZvHost* _host = nullptr;
  };

  explicit ZvHostLife(ZvHost* host) : _host(host) {}

  // A lease on the running host, or an empty one after Stop.
  Lease Enter() {
    std::lock_guard lock(_mutex);
    if (!_host || _stopped) return Lease();
    ++_leases;
    return Lease(this, _host);
  }

  bool Stopped() const {
    std::lock_guard lock(_mutex);
    return _stopped || !_host;
  }

  // Later Enter calls fail; leases already held run on.
  void Stop() {
    std::lock_guard lock(_mutex);
    _stopped = true;
  }

  // From the host's destructor: later Enter calls fail, and this waits until no lease is held.
  void Detach() {
    std::unique_lock lock(_mutex);
    _host = nullptr;
    _idle.wait(lock, [this] { return _leases == 0; });
  }

 private:
  void Leave() {
    std::lock_guard lock(_mutex);
    if (--_leases == 0) _idle.notify_all();
  }

  mutable std::mutex _mutex;
  std::condition_variable _idle;
  ZvHost* _host;
  bool _stopped = false;
  int _leases = 0;
};
