// Wire forms of the media-server requests.
#include "media/stream/ZvVxRequests.h"

#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "platform/text/Number.h"

namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

const char* KindWord(int kind) {
  if (kind == 1) return "media";
  if (kind == 2) return "group";
  return "default";
}

void AppendHex(std::string& out, unsigned char b, const char* digits) {
  out += '%';
  out += digits[b >> 4];
  out += digits[b & 15];
}

std::string WinBody(int win, const char* key, std::string_view value) {
  return "{\"win\":" + std::to_string(win) + ",\"" + key + "\":" + ZvVxRequests::JsonText(value) + "}";
}

std::string TextMember(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string ZvVxRequests::VxBaseUrl(const ZvProject* project, const ZvWidget* w) {
  if (!w) return {};
  const bool qz = w->IsQz();
  const std::string& targetId = qz ? w->qzTarget : w->vxTarget;
  std::string host;
  if (!targetId.empty() && project) {
    if (const ZvTarget* t = project->FindTarget(targetId)) host = t->ip;
  }
  if (host.empty()) host = qz ? w->qzIp : w->vxIp;
  // A port written into the address gives way to the panel's own port setting.
  size_t colon = host.rfind(':');
  if (colon != std::string::npos && colon >= 1 && AllDigits(std::string_view(host).substr(colon + 1)))
    host.resize(colon);
  if (host.empty()) return {};
  int port = qz ? w->qzPort : w->vxPort;
  if (port < 1 || port > 65535) port = kDefaultPort;
  return "http://" + host + ":" + std::to_string(port);
}

std::string ZvVxRequests::VxMediaPath(const ZvVxRt& rt) {
  std::string path = "/api/media?win=" + std::to_string(rt.win) + "&kind=" + KindWord(rt.kind);
  if (rt.kind == 2 && !rt.group.empty()) path += "&group=" + QzEsc(rt.group);
  return path;
}

std::string ZvVxRequests::VxStatePath(int win) { return "/api/pad/state?win=" + std::to_string(win); }

std::string ZvVxRequests::VxLoginBody(std::string_view user, std::string_view pass) {
  return "{\"u\":" + JsonText(user) + ",\"p\":" + JsonText(pass) + "}";
}

std::string ZvVxRequests::VxPlayBody(int win, std::string_view rel) { return WinBody(win, "rel", rel); }

std::string ZvVxRequests::VxPlayGroupBody(int win, std::string_view group) { return WinBody(win, "group", group); }

std::string ZvVxRequests::VxCtlBody(int win, std::string_view act) { return WinBody(win, "act", act); }

std::string ZvVxRequests::VxSeekAct(double sec) { return "seek:" + platform::FormatNumber(sec, "0.00"); }

std::string ZvVxRequests::QzItemsPath(std::string_view libId) { return "/api/items?id=" + QzEsc(libId); }

std::string ZvVxRequests::QzPlayPath(std::string_view libId, std::string_view name) {
  return "/api/item/play?id=" + QzEsc(libId) + "&name=" + QzEsc(name);
}

std::string ZvVxRequests::QzCmdPath(std::string_view cmd) { return "/api/cmd?cmd=" + QzEsc(cmd); }

std::string ZvVxRequests::QzSeekCmd(double sec) { return "seek " + platform::FormatNumber(sec, "0.0"); }

std::string ZvVxRequests::QzEsc(std::string_view v) {
  std::string out;
  out.reserve(v.size() * 3);
  for (char ch : v) {
    auto b = static_cast<unsigned char>(ch);
    bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
                b == '.' || b == '*';
    if (keep)
      out += ch;
    else if (b == ' ')
      out += '+';
    else
      AppendHex(out, b, "0123456789abcdef");
  }
  return out;
}

std::string ZvVxRequests::JsonText(std::string_view v) { return ZvJson::Dump(Json(std::string(v))); }

std::string ZvVxRequests::ThumbUrl(std::string_view baseUrl, std::string_view thumb) {
  if (baseUrl.empty() || thumb.empty() || thumb.front() != '/') return {};
  std::string out(baseUrl);
  for (char ch : thumb) {
    auto b = static_cast<unsigned char>(ch);
    if (b <= 0x20 || b >= 0x7F)
      AppendHex(out, b, "0123456789ABCDEF");
    else
      out += ch;
  }
  return out;
}

Json ZvVxRequests::QzFilesOf(const Json& reply) {
  Json files = Json::array();
  if (!reply.is_object()) return files;
  auto items = reply.find("items");
  if (items == reply.end() || !items->is_array()) return files;
  for (const Json& item : *items) {
    if (!item.is_object()) continue;
    std::string name = TextMember(item, "name");
    if (name.empty()) continue;
    std::string type = TextMember(item, "type");
    Json entry = Json::object();
    entry["name"] = name;
    entry["rel"] = name;
    entry["thumb"] = TextMember(item, "thumb");
    entry["kindText"] = type == "video" ? "视频" : type == "image" ? "图片" : "";
    files.push_back(std::move(entry));
  }
  return files;
}
