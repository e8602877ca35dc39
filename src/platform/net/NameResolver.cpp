// The shared name resolver: a queue of names, a few detached lookup threads, answers kept briefly.
#include "platform/net/NameResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

NameAnswer SystemLookup(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  NameAnswer answer;
  if (rc != 0 || !list) {
    answer.error = rc != 0 ? ::gai_strerror(rc) : "no address";
  } else {
    answer.kind = NameAnswer::Kind::OnlyOther;
    for (addrinfo* a = list; a; a = a->ai_next) {
      if (a->ai_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text)) {
        answer.kind = NameAnswer::Kind::Ipv4;
        answer.ipv4 = text;
        break;
      }
    }
  }
  if (list) ::freeaddrinfo(list);
  return answer;
}

NameAnswer Failure(std::string why) {
  NameAnswer a;
  a.error = std::move(why);
  return a;
}

}  // namespace

struct NameResolver::State {
  struct Entry {
    bool done = false;
    NameAnswer answer;
    int64_t expires = 0;  // once done, on the resolver's clock
  };

  std::mutex mu;
  std::condition_variable work;      // lookup threads wait for names
  std::condition_variable answered;  // askers wait for their entry
  std::unordered_map<std::string, std::shared_ptr<Entry>> names;
  std::deque<std::pair<std::string, std::shared_ptr<Entry>>> queue;
  LookupFn lookup;
  std::function<int64_t()> nowMs;
  int64_t answerMs = kAnswerMs;
  int64_t failureMs = kFailureMs;
  int maxThreads = 1;
  int threads = 0;
  int idle = 0;
  bool stopped = false;

  void Finish(Entry& e, NameAnswer answer) {
    e.answer = std::move(answer);
    e.done = true;
    e.expires = nowMs() + (e.answer.kind == NameAnswer::Kind::Failed ? failureMs : answerMs);
  }

  // Drops remembered answers whose time is over. Under mu.
  void SweepLocked(int64_t now) {
    for (auto it = names.begin(); it != names.end();) {
      if (it->second->done && now >= it->second->expires)
        it = names.erase(it);
      else
        ++it;
    }
  }

  static void Loop(std::shared_ptr<State> s) {
    ::pthread_setname_np(::pthread_self(), "zv-resolve");
    std::unique_lock lock(s->mu);
    for (;;) {
      ++s->idle;
      s->work.wait(lock, [&] { return s->stopped || !s->queue.empty(); });
      --s->idle;
      if (s->stopped) break;
      auto [name, entry] = std::move(s->queue.front());
      s->queue.pop_front();
      lock.unlock();
      NameAnswer answer;
      try {
        answer = s->lookup(name);
      } catch (const std::exception& e) {
        answer = Failure(e.what());
      } catch (...) {
        answer = Failure("name lookup failed");
      }
      lock.lock();
      s->Finish(*entry, std::move(answer));
      s->answered.notify_all();
    }
    --s->threads;
  }

  // Hands the queued name to a thread: an idle one, or a new one while below the fixed number.
  // Under mu.
  void WakeLocked(const std::shared_ptr<State>& self) {
    if (idle > 0 || threads >= maxThreads) {
      work.notify_one();
      return;
    }
    try {
      std::thread(Loop, self).detach();
      ++threads;
    } catch (const std::system_error& e) {
      if (threads > 0) return;  // the running threads will get to it
      // No thread at all: nothing would ever answer the queued names.
      for (auto& [name, entry] : queue)
        Finish(*entry, Failure(std::string("name resolution could not start: ") + e.what()));
      queue.clear();
      answered.notify_all();
    }
  }
};

NameResolver::NameResolver() : NameResolver(Options{}) {}

NameResolver::NameResolver(Options options) : _state(std::make_shared<State>()) {
  _state->lookup = options.lookup ? std::move(options.lookup) : LookupFn(SystemLookup);
  _state->nowMs = options.nowMs ? std::move(options.nowMs) : std::function<int64_t()>([] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
  });
  _state->answerMs = options.answerMs;
  _state->failureMs = options.failureMs;
  _state->maxThreads = options.threads > 0 ? options.threads : 1;
}

NameResolver::~NameResolver() {
  std::lock_guard lock(_state->mu);
  _state->stopped = true;
  _state->work.notify_all();
  for (auto& [name, entry] : _state->queue) _state->Finish(*entry, Failure("name resolver stopped"));
  _state->queue.clear();
  _state->answered.notify_all();
}

NameAnswer NameResolver::Resolve(const std::string& name, int timeoutMs) {
  NameAnswer literal;
  in_addr v4{};
  if (::inet_pton(AF_INET, name.c_str(), &v4) == 1) {
    literal.kind = NameAnswer::Kind::Ipv4;
    literal.ipv4 = name;
    return literal;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
    literal.kind = NameAnswer::Kind::OnlyOther;
    return literal;
  }
  if (name.empty()) return Failure("empty host name");

  State& s = *_state;
  std::unique_lock lock(s.mu);
  if (s.stopped) return Failure("name resolver stopped");
  const int64_t now = s.nowMs();
  std::shared_ptr<State::Entry> entry;
  if (auto it = s.names.find(name); it != s.names.end()) {
    if (it->second->done && now >= it->second->expires)
      s.names.erase(it);
    else
      entry = it->second;
  }
  if (!entry) {
    if (s.names.size() >= kMaxNames) s.SweepLocked(now);
    if (s.names.size() >= kMaxNames) return Failure("too many names being resolved");
    entry = std::make_shared<State::Entry>();
    s.names.emplace(name, entry);
    s.queue.emplace_back(name, entry);
    s.WakeLocked(_state);
  }
  auto done = [&] { return entry->done; };
  if (timeoutMs < 0) {
    s.answered.wait(lock, done);
  } else if (!s.answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
    NameAnswer late = Failure("name resolution timed out");
    late.timedOut = true;
    return late;
  }
  return entry->answer;
}

int NameResolver::ThreadCount() const {
  std::lock_guard lock(_state->mu);
  return _state->threads;
}

NameResolver& NameResolver::Shared() {
  static auto* resolver = new NameResolver();  // lives as long as the app; its threads are never joined
  return *resolver;
}

}  // namespace platform
