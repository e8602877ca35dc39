// The project reader, the typed getters and the project-wide lookups.
#include "model/ZvProject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/ZvMembers.h"
#include "model/ZvReadFault.h"
#include "platform/text/Number.h"

namespace {

const Json* Member(const Json* obj, const char* key) {
  if (!obj || !obj->is_object()) return nullptr;
  const auto it = obj->find(key);
  if (it == obj->end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* Member(const ZvMembers& obj, ZvKey key) {
  const Json* v = obj.Find(key);
  return v && !v->is_null() ? v : nullptr;
}

std::string FloatText(double v) { return platform::FormatInvariant(v); }

// The typed conversions of one value (nullptr: missing or null).
std::string TextOf(const Json* v, const std::string& def) {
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

[[noreturn]] void OutOfRange(std::string_view key) { throw ZvReadFault("integer out of range: " + std::string(key)); }

int IntOf(const Json* v, std::string_view key, int def) {
  if (!v) return def;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) OutOfRange(key);
    return static_cast<int>(u);
  }
  if (v->is_number_integer()) {
    const int64_t i = v->get<int64_t>();
    if (i < lo || i > hi) OutOfRange(key);
    return static_cast<int>(i);
  }
  if (v->is_number_float()) {
    // Round to nearest, ties to even, then check the range.
    const double r = std::nearbyint(v->get<double>());
    if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) OutOfRange(key);
    return static_cast<int>(r);
  }
  return def;
}

float FloatOf(const Json* v, float def) {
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

bool BoolOf(const Json* v, bool def) { return v && v->is_boolean() ? v->get<bool>() : def; }

}  // namespace

std::string ZvProject::S(const Json* obj, const char* key, const std::string& def) {
  return TextOf(Member(obj, key), def);
}
int ZvProject::I(const Json* obj, const char* key, int def) { return IntOf(Member(obj, key), key, def); }
float ZvProject::F(const Json* obj, const char* key, float def) { return FloatOf(Member(obj, key), def); }
bool ZvProject::B(const Json* obj, const char* key, bool def) { return BoolOf(Member(obj, key), def); }

std::string ZvProject::S(const ZvMembers& obj, ZvKey key, const std::string& def) {
  return TextOf(Member(obj, key), def);
}
int ZvProject::I(const ZvMembers& obj, ZvKey key, int def) { return IntOf(Member(obj, key), key.name, def); }
float ZvProject::F(const ZvMembers& obj, ZvKey key, float def) { return FloatOf(Member(obj, key), def); }
bool ZvProject::B(const ZvMembers& obj, ZvKey key, bool def) { return BoolOf(Member(obj, key), def); }

ZvTarget ZvTarget::FromJObject(const Json* o) {
  const ZvMembers m(o);
  ZvTarget t;
  ZvProject::ReadS(m, "id", t.id);
  ZvProject::ReadS(m, "name", t.name);
  ZvProject::ReadS(m, "group", t.group);
  ZvProject::ReadS(m, "proto", t.proto);
  for (char& c : t.proto)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  ZvProject::ReadS(m, "ip", t.ip);
  ZvProject::ReadI(m, "port", t.port);
  ZvProject::ReadS(m, "mac", t.mac);
  ZvProject::ReadI(m, "wolPort", t.wolPort);
  return t;
}

std::shared_ptr<ZvProject> ZvProject::FromJObject(const Json& root, std::string* err) {
  try {
    if (!root.is_object()) throw ZvReadFault("project root is not an object");
    auto p = std::make_shared<ZvProject>();
    const ZvMembers r(&root);
    ReadS(r, "id", p->id);
    ReadS(r, "name", p->name);
    ReadI(r, "screenW", p->screenW);
    ReadI(r, "screenH", p->screenH);
    ReadS(r, "startPage", p->startPageId);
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
        const ZvMembers m(&e);
        ZvAssetMeta a;
        ReadS(m, "hash", a.hash);
        if (a.hash.empty()) continue;
        ReadS(m, "name", a.name);
        ReadI(m, "w", a.w);
        ReadI(m, "h", a.h);
        ReadS(m, "ext", a.ext);
        p->assets[a.hash] = std::move(a);
      }
    }
    p->IndexLists();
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

// ---- indexes ---------------------------------------------------------------------------------

void ZvProject::Reindex() {
  for (ZvPage& p : pages) p.Reindex();
  for (ZvCmdSet& s : cmdSets) s.Reindex();
  IndexLists();
}

void ZvProject::IndexLists() {
  Indexes ix;
  ix.pages.Build(pages.size(), [&](uint32_t i) { return i < pages.size() ? &pages[i].id : nullptr; });
  ix.targets.Build(targets.size(), [&](uint32_t i) { return i < targets.size() ? &targets[i].id : nullptr; });
  ix.cmdSets.Build(cmdSets.size(), [&](uint32_t i) { return i < cmdSets.size() ? &cmdSets[i].id : nullptr; });
  size_t count = 0;
  for (const ZvPage& p : pages) count += p.widgets.size();
  ix.widgetAt.reserve(count);
  for (uint32_t pi = 0; pi < pages.size(); ++pi) {
    const ZvPage& page = pages[pi];
    for (uint32_t wi = 0; wi < page.widgets.size(); ++wi) {
      ix.widgetAt.push_back({pi, wi});
      // The list a widget runs for an event is its first one under that name.
      const auto& actions = page.widgets[wi].actions;
      for (size_t a = 0; a < actions.size(); ++a) {
        // Named, not a structured binding: the lambda below captures it (clang 14 cannot).
        const auto& event = actions[a].first;
        const auto& list = actions[a].second;
        if (list.empty()) continue;
        bool earlier = false;
        for (size_t b = 0; b < a && !earlier; ++b) earlier = actions[b].first == event;
        if (earlier) continue;
        auto named =
            std::find_if(ix.named.begin(), ix.named.end(), [&](const NamedIndex& n) { return n.event == event; });
        if (named == ix.named.end()) named = ix.named.insert(ix.named.end(), NamedIndex{event, {}, {}});
        named->at.push_back({pi, wi});
      }
    }
  }
  _index = std::move(ix);
  _index.widgets.Build(_index.widgetAt.size(), [&](uint32_t e) {
    const ZvWidget* w = WidgetAtPos(_index.widgetAt, e);
    return w ? &w->id : nullptr;
  });
  for (NamedIndex& n : _index.named) {
    n.byName.Build(n.at.size(), [&](uint32_t e) {
      const ZvWidget* w = WidgetAtPos(n.at, e);
      return w ? &w->name : nullptr;
    });
  }
}

const ZvWidget* ZvProject::WidgetAtPos(const std::vector<WidgetAt>& at, uint32_t entry) const {
  if (entry >= at.size()) return nullptr;
  const WidgetAt& pos = at[entry];
  if (pos.page >= pages.size() || pos.widget >= pages[pos.page].widgets.size()) return nullptr;
  return &pages[pos.page].widgets[pos.widget];
}

// ---- lookups ---------------------------------------------------------------------------------

const ZvPage* ZvProject::PageById(const std::string& pageId) const {
  if (_index.pages.Built()) {
    const uint32_t e =
        _index.pages.First(pageId, [&](uint32_t i) { return i < pages.size() ? &pages[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &pages[e];
  }
  for (const ZvPage& p : pages)
    if (p.id == pageId) return &p;
  return nullptr;
}

std::string ZvProject::HomePageId() const {
  for (const ZvPage& p : pages)
    if (p.isHome) return p.id;
  return pages.empty() ? std::string() : pages.front().id;
}

const ZvWidget* ZvProject::FindWidget(std::string_view widgetId) const {
  if (_index.widgets.Built()) {
    const auto keyAt = [&](uint32_t e) {
      const ZvWidget* w = WidgetAtPos(_index.widgetAt, e);
      return w ? &w->id : nullptr;
    };
    return WidgetAtPos(_index.widgetAt, _index.widgets.First(widgetId, keyAt));
  }
  for (const ZvPage& p : pages)
    for (const ZvWidget& w : p.widgets)
      if (w.id == widgetId) return &w;
  return nullptr;
}

const ZvWidget* ZvProject::FindWidgetById(std::string_view widgetId) const {
  return widgetId.empty() ? nullptr : FindWidget(widgetId);
}

const ZvWidget* ZvProject::FindWidgetOn(const std::string& pageId, const std::string& widgetId) const {
  if (widgetId.empty()) return nullptr;
  if (pageId.empty()) return FindWidget(widgetId);
  if (_index.widgets.Built()) {
    const auto keyAt = [&](uint32_t e) {
      const ZvWidget* w = WidgetAtPos(_index.widgetAt, e);
      return w ? &w->id : nullptr;
    };
    // The widgets with that id come in document order, so the first on a matching page decides.
    for (uint32_t e = _index.widgets.First(widgetId, keyAt); e != ZvKeyIndex::kNone; e = _index.widgets.Next(e)) {
      const ZvWidget* w = WidgetAtPos(_index.widgetAt, e);
      if (w && w->id == widgetId && pages[_index.widgetAt[e].page].id == pageId) return w;
    }
    return nullptr;
  }
  for (const ZvPage& p : pages) {
    if (p.id != pageId) continue;
    for (const ZvWidget& w : p.widgets)
      if (w.id == widgetId) return &w;
  }
  return nullptr;
}

const ZvWidget* ZvProject::FirstNamedWithList(const std::string& name, const std::string& event,
                                              const std::string& exceptId) const {
  const auto fits = [&](const ZvWidget& w) {
    return w.id != exceptId && w.name == name && !w.ActionsOf(event).empty();
  };
  if (_index.widgets.Built()) {
    const auto named =
        std::find_if(_index.named.begin(), _index.named.end(), [&](const NamedIndex& n) { return n.event == event; });
    if (named == _index.named.end()) return nullptr;
    const auto keyAt = [&](uint32_t e) {
      const ZvWidget* w = WidgetAtPos(named->at, e);
      return w ? &w->name : nullptr;
    };
    for (uint32_t e = named->byName.First(name, keyAt); e != ZvKeyIndex::kNone; e = named->byName.Next(e)) {
      const ZvWidget* w = WidgetAtPos(named->at, e);
      if (w && fits(*w)) return w;
    }
    return nullptr;
  }
  for (const ZvPage& p : pages)
    for (const ZvWidget& w : p.widgets)
      if (fits(w)) return &w;
  return nullptr;
}

const ZvTarget* ZvProject::FindTarget(const std::string& targetId) const {
  if (_index.targets.Built()) {
    const uint32_t e =
        _index.targets.First(targetId, [&](uint32_t i) { return i < targets.size() ? &targets[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &targets[e];
  }
  for (const ZvTarget& t : targets)
    if (t.id == targetId) return &t;
  return nullptr;
}

const ZvCmdSet* ZvProject::FindCmdSet(const std::string& setId) const {
  if (setId.empty()) return nullptr;
  if (_index.cmdSets.Built()) {
    const uint32_t e =
        _index.cmdSets.First(setId, [&](uint32_t i) { return i < cmdSets.size() ? &cmdSets[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &cmdSets[e];
  }
  for (const ZvCmdSet& s : cmdSets)
    if (s.id == setId) return &s;
  return nullptr;
}

const ZvAssetMeta* ZvProject::AssetOf(const std::string& hash) const {
  const auto it = assets.find(hash);
  return it == assets.end() ? nullptr : &it->second;
}
