// Host name lookups on a small fixed set of threads, one lookup per name at a time, with a short
// memory of answers and failures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a name gave: its first IPv4 address, only addresses of another family, or nothing.
struct NameAnswer {
  enum class Kind { Ipv4, OnlyOther, Failed };
  Kind kind = Kind::Failed;
  std::string ipv4;       // dotted text when kind is Ipv4
  std::string error;      // why, when kind is Failed
  bool timedOut = false;  // Failed because the asker's time limit passed
};

// A resolver that never hangs its callers and never grows: a name that is being looked up is
// not asked again (later askers wait for the same answer), and at most kThreads lookups run at
// once however many names wait. A lookup that hangs keeps its thread until the system resolver
// gives up; the askers stop waiting at their own time limit. Answers are kept for kAnswerMs and
// failures for kFailureMs. Its threads are never joined: destroying a resolver lets them end on
// their own once their lookup returns.
class NameResolver {
 public:
  static constexpr int kThreads = 4;
  static constexpr int64_t kAnswerMs = 10000;
  static constexpr int64_t kFailureMs = 3000;
  // Names remembered or waiting at once; a further new name fails at once.
  static constexpr size_t kMaxNames = 512;

  // The lookup of one name, blocking; the default asks the system (getaddrinfo).
  using LookupFn = std::function<NameAnswer(const std::string& name)>;
  struct Options {
    LookupFn lookup;  // empty: the system's
    int threads = kThreads;
    int64_t answerMs = kAnswerMs;
    int64_t failureMs = kFailureMs;
    std::function<int64_t()> nowMs;  // a steady clock in ms for the memory; empty: the system's
  };

  NameResolver();
  explicit NameResolver(Options options);
  ~NameResolver();
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;

  // The answer for `name` within timeoutMs (< 0: no limit). Address literals answer at once.
  // Any thread.
  NameAnswer Resolve(const std::string& name, int timeoutMs);

  // Lookup threads started so far (never more than the fixed number).
  int ThreadCount() const;

  // The app's resolver.
  static NameResolver& Shared();

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform
