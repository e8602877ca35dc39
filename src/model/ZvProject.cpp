// The project reader, the typed getters and the project-wide lookups.
#include "model/ZvProject.h"

#include <cmath>
#include <limits>
#include <optional>

#include "model/ZvReadFault.h"
#include "platform/text/Number.h"

namespace {

const Json* Member(const Json* obj, const char* key) {
  if (!obj || !obj->is_object()) return nullptr;
  const auto it = obj->find(key);
  if (it == obj->end() || it->is_null()) return nullptr;
  return &*it;
}

std::string FloatText(double v) { return platform::FormatInvariant(v); }

}  // namespace

std::string ZvProject::S(const Json* obj, const char* key, const std::string& def) {
  const Json* v = Member(obj, key);
  if (!v) return def;
  switch (v->type()) {
    case Json::value_t::string:
      return v->get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return std::to_string(v->get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(v->get<uint64_t>());
    case Json::value_t::number_float:
      return FloatText(v->get<double>());
    case Json::value_t::boolean:
      return v->get<bool>() ? "True" : "False";
    case Json::value_t::object:
    case Json::value_t::array:
      return ZvJson::Dump(*v);
    default:
      return def;
  }
}

int ZvProject::I(const Json* obj, const char* key, int def) {
  const Json* v = Member(obj, key);
  if (!v) return def;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) throw ZvReadFault(std::string("integer out of range: ") + key);
    return static_cast<int>(u);
  }
  if (v->is_number_integer()) {
    const int64_t i = v->get<int64_t>();
    if (i < lo || i > hi) throw ZvReadFault(std::string("integer out of range: ") + key);
    return static_cast<int>(i);
  }
  if (v->is_number_float()) {
    // Round to nearest, ties to even, then check the range.
    const double r = std::nearbyint(v->get<double>());
    if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi)))
      throw ZvReadFault(std::string("integer out of range: ") + key);
    return static_cast<int>(r);
  }
  return def;
}

float ZvProject::F(const Json* obj, const char* key, float def) {
  const Json* v = Member(obj, key);
  if (!v || !v->is_number()) return def;
  const double d = v->get<double>();
  // Nearest float; beyond the float range (after rounding) the result is infinite.
  static const double kOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::isfinite(d) && std::fabs(d) >= kOverflow)
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

bool ZvProject::B(const Json* obj, const char* key, bool def) {
  const Json* v = Member(obj, key);
  if (!v || !v->is_boolean()) return def;
  return v->get<bool>();
}

ZvTarget ZvTarget::FromJObject(const Json* o) {
  ZvTarget t;
  t.id = ZvProject::S(o, "id", t.id);
  t.name = ZvProject::S(o, "name", t.name);
  t.group = ZvProject::S(o, "group", t.group);
  t.proto = ZvProject::S(o, "proto", t.proto);
  for (char& c : t.proto)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  t.ip = ZvProject::S(o, "ip", t.ip);
  t.port = ZvProject::I(o, "port", t.port);
  t.mac = ZvProject::S(o, "mac", t.mac);
  t.wolPort = ZvProject::I(o, "wolPort", t.wolPort);
  return t;
}

std::shared_ptr<ZvProject> ZvProject::FromJObject(const Json& root, std::string* err) {
  try {
    if (!root.is_object()) throw ZvReadFault("project root is not an object");
    auto p = std::make_shared<ZvProject>();
    const Json* r = &root;
    p->id = S(r, "id", p->id);
    p->name = S(r, "name", p->name);
    p->screenW = I(r, "screenW", p->screenW);
    p->screenH = I(r, "screenH", p->screenH);
    p->startPageId = S(r, "startPage", p->startPageId);
    if (const Json* pages = Member(r, "pages"); pages && pages->is_array()) {
      p->pages.reserve(pages->size());
      for (const Json& e : *pages) p->pages.push_back(ZvPage::FromJObject(e));
    }
    if (const Json* targets = Member(r, "targets"); targets && targets->is_array()) {
      p->targets.reserve(targets->size());
      for (const Json& e : *targets) {
        if (e.is_null()) {
          p->targets.push_back(ZvTarget::FromJObject(nullptr));
        } else if (!e.is_object()) {
          throw ZvReadFault("a targets element is not an object");
        } else {
          p->targets.push_back(ZvTarget::FromJObject(&e));
        }
      }
    }
    if (const Json* sets = Member(r, "cmdSets"); sets && sets->is_array()) {
      for (const Json& e : *sets)
        if (e.is_object()) p->cmdSets.push_back(ZvCmdSet::FromJObject(e));
    }
    if (const Json* assets = Member(r, "assets"); assets && assets->is_array()) {
      for (const Json& e : *assets) {
        if (!e.is_object()) continue;
        ZvAssetMeta a;
        a.hash = S(&e, "hash", a.hash);
        if (a.hash.empty()) continue;
        a.name = S(&e, "name", a.name);
        a.w = I(&e, "w", a.w);
        a.h = I(&e, "h", a.h);
        a.ext = S(&e, "ext", a.ext);
        p->assets[a.hash] = std::move(a);
      }
    }
    return p;
  } catch (const ZvReadFault& f) {
    if (err) *err = f.what();
  } catch (const std::exception& e) {
    if (err) *err = std::string("project read failed: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<ZvProject> ZvProject::FromText(std::string_view text, std::string* err) {
  const std::optional<Json> root = ZvJson::Parse(text, err);
  if (!root) return nullptr;
  return FromJObject(*root, err);
}

const ZvPage* ZvProject::PageById(const std::string& pageId) const {
  for (const ZvPage& p : pages)
    if (p.id == pageId) return &p;
  return nullptr;
}

std::string ZvProject::HomePageId() const {
  for (const ZvPage& p : pages)
    if (p.isHome) return p.id;
  return pages.empty() ? std::string() : pages.front().id;
}

const ZvWidget* ZvProject::FindWidget(const std::string& widgetId) const {
  for (const ZvPage& p : pages)
    for (const ZvWidget& w : p.widgets)
      if (w.id == widgetId) return &w;
  return nullptr;
}

const ZvWidget* ZvProject::FindWidgetById(const std::string& widgetId) const {
  return widgetId.empty() ? nullptr : FindWidget(widgetId);
}

const ZvTarget* ZvProject::FindTarget(const std::string& targetId) const {
  for (const ZvTarget& t : targets)
    if (t.id == targetId) return &t;
  return nullptr;
}

const ZvCmdSet* ZvProject::FindCmdSet(const std::string& setId) const {
  if (setId.empty()) return nullptr;
  for (const ZvCmdSet& s : cmdSets)
    if (s.id == setId) return &s;
  return nullptr;
}

const ZvAssetMeta* ZvProject::AssetOf(const std::string& hash) const {
  const auto it = assets.find(hash);
  return it == assets.end() ? nullptr : &it->second;
}
