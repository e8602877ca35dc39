// Blocking GET and JSON POST of the media panels and media commands; outcome values per thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Both calls run on the calling thread (never the UI thread), never throw and never retry. The
// outcome of a call is left in the three thread-local values, read right after the call on the
// same thread. A call ends within twice timeoutMs: timeoutMs for connecting, sending and the
// reply to begin, timeoutMs between two reads of the reply, twice timeoutMs in all.
struct ZvHttp {
  static constexpr const char* kUserAgent = "ZelvanePad";
  static constexpr size_t kChunkBytes = 16384;
  // Reading stops after the first chunk that takes the body past this.
  static constexpr size_t kBodyStopBytes = 16777216;

  // Reason of the last failure; empty after a success.
  static thread_local std::string LastError;
  // HTTP status of the last Post that got a reply; 0 otherwise.
  static thread_local int LastStatus;
  // Name=value of the first Set-Cookie of the last successful Post; empty when there was none.
  static thread_local std::string LastSetCookie;

  // A plain GET of an "http://" address. Nothing on a failure, an error status or an empty body.
  static std::optional<std::string> Get(std::string_view url, int timeoutMs);
  // A POST of the JSON text ("{}" when none), with a Cookie line when cookie is not empty.
  // Nothing on a failure or an error status; an empty body of a success is an empty text.
  static std::optional<std::string> Post(std::string_view url, std::optional<std::string_view> json, int timeoutMs,
                                         std::string_view cookie);
};
