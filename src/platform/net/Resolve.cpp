// IPv4 resolution: literals directly, names through getaddrinfo on a detached helper thread.
#include "platform/net/Resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/net/detail/Wait.h"

namespace platform {
namespace {

struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::string ip;
  std::string error;
};

void RunLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  std::string ip, error;
  if (rc != 0 || !list) {
    error = rc != 0 ? ::gai_strerror(rc) : "no address";
  } else {
    char text[INET_ADDRSTRLEN] = {};
    auto* addr = reinterpret_cast<sockaddr_in*>(list->ai_addr);
    if (::inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text)) {
      ip = text;
    } else {
      error = "no address";
    }
  }
  if (list) ::freeaddrinfo(list);
  std::lock_guard<std::mutex> guard(lookup->mutex);
  lookup->ip = std::move(ip);
  lookup->error = std::move(error);
  lookup->finished = true;
  lookup->done.notify_all();
}

}  // namespace

bool ResolveIPv4(const std::string& host, int timeoutMs, std::string* ip, std::string* err) {
  in_addr literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    if (ip) *ip = host;
    return true;
  }
  if (host.empty()) {
    if (err) *err = "empty host name";
    return false;
  }
  detail::Deadline deadline(timeoutMs);
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host] { RunLookup(lookup, host); }).detach();
  } catch (const std::system_error& e) {
    if (err) *err = std::string("name resolution could not start: ") + e.what();
    return false;
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  auto finished = [&] { return lookup->finished; };
  if (deadline.Infinite()) {
    lookup->done.wait(lock, finished);
  } else if (!lookup->done.wait_for(lock, std::chrono::milliseconds(deadline.RemainingMs()), finished)) {
    if (err) *err = "name resolution timed out";
    return false;
  }
  if (!lookup->error.empty()) {
    if (err) *err = lookup->error;
    return false;
  }
  if (ip) *ip = lookup->ip;
  return true;
}

}  // namespace platform
