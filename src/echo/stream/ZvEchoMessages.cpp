// Building the echo messages and reading "sub.ok".
#include "echo/stream/ZvEchoMessages.h"

#include <cmath>

#include "model/ZvJson.h"

namespace {
long long NumberOr0(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return 0;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) {
    double v = it->get<double>();
    return std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<long long>(v) : 0;
  }
  return 0;
}
}  // namespace

std::string ZvEchoMessages::Subscribe(const ZvEchoSubscription& sub) {
  Json m = Json::object();
  m["t"] = "sub";
  m["quality"] = sub.quality;
  m["maxW"] = sub.maxW;
  m["fps"] = sub.fps;
  m["client"] = sub.client;
  return ZvJson::Dump(m);
}

std::string ZvEchoMessages::Unsubscribe() { return ZvJson::Dump(Json{{"t", "unsub"}}); }

std::string ZvEchoMessages::Text(std::string_view text) {
  if (text.empty()) return {};
  Json m = Json::object();
  m["t"] = "input";
  m["type"] = "text";
  m["s"] = std::string(text);
  return ZvJson::Dump(m);
}

std::string ZvEchoMessages::Key(int vk, bool down) {
  Json m = Json::object();
  m["t"] = "input";
  m["type"] = "key";
  m["vk"] = vk;
  m["down"] = down;
  return ZvJson::Dump(m);
}

std::optional<ZvEchoSubOk> ZvEchoMessages::ReadSubOk(std::string_view payload) {
  std::optional<Json> doc = ZvJson::Parse(payload, nullptr);
  if (!doc || !doc->is_object()) return std::nullopt;
  auto t = doc->find("t");
  if (t == doc->end() || !t->is_string() || t->get<std::string>() != "sub.ok") return std::nullopt;
  ZvEchoSubOk ok;
  ok.sid = NumberOr0(*doc, "sid");
  ok.w = NumberOr0(*doc, "w");
  ok.h = NumberOr0(*doc, "h");
  ok.quality = NumberOr0(*doc, "quality");
  return ok;
}
