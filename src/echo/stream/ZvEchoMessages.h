// The JSON messages of the echo channel: what the panel sends and the one answer it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ZvEchoSubscription {
  int quality = 60;
  int maxW = 1920;
  int fps = 30;
  std::string client;  // the echo view's widget id
};

// "sub.ok": the agent's answer to a subscription; numbers it left out read 0.
struct ZvEchoSubOk {
  long long sid = 0, w = 0, h = 0, quality = 0;
};

struct ZvEchoMessages {
  // Compact JSON, keys in the channel's order.
  static std::string Subscribe(const ZvEchoSubscription& sub);
  static std::string Unsubscribe();
  // Empty text gives an empty result: nothing is sent for it.
  static std::string Text(std::string_view text);
  static std::string Key(int vk, bool down);

  // The "sub.ok" in a kind-1 payload; none for other messages and for text that is not JSON.
  static std::optional<ZvEchoSubOk> ReadSubOk(std::string_view payload);
};
