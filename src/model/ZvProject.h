// The whole project: pages, targets, command sets and assets, with its reader and lookups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/ZvCmdSet.h"
#include "model/ZvJson.h"
#include "model/ZvKeyIndex.h"
#include "model/ZvPage.h"
#include "model/ZvWidget.h"

class ZvMembers;
struct ZvKey;

// One device target.
struct ZvTarget {
  std::string id;
  std::string name;
  std::string group;
  std::string proto = "udp";  // lower case after reading
  std::string ip;
  int port = 0;
  std::string mac;
  int wolPort = 0;  // 0 = the default ports

  // Reads one target; nullptr (an absent element) gives every default.
  static ZvTarget FromJObject(const Json* o);
  bool operator==(const ZvTarget&) const = default;
};

// One entry of the asset table; the file is named hash + "." + ext.
struct ZvAssetMeta {
  std::string hash;
  std::string name;
  std::string ext = "png";
  int w = 0;
  int h = 0;
  bool operator==(const ZvAssetMeta&) const = default;
};

struct ZvProject {
  std::string id;
  std::string name = "展厅中控";
  int screenW = 1920;
  int screenH = 1200;
  std::string startPageId;  // "startPage"
  std::vector<ZvPage> pages;
  std::vector<ZvTarget> targets;
  std::vector<ZvCmdSet> cmdSets;
  std::map<std::string, ZvAssetMeta> assets;  // by hash; a later entry replaces an earlier

  // A complete project, or nullptr with the reason in *err. Nothing of a failed read survives.
  static std::shared_ptr<ZvProject> FromJObject(const Json& root, std::string* err);
  // Parses the text with ZvJson::Parse (bounded depth, bad bytes as U+FFFD), then FromJObject.
  static std::shared_ptr<ZvProject> FromText(std::string_view text, std::string* err);

  // Typed getters: obj may be nullptr or not an object; a missing key, null or a value of
  // another JSON type gives the default. S: every non-null value as text ("True"/"False",
  // JSON text of containers). I: integer or float, a float rounded ties-to-even; outside 32 bits
  // throws ZvReadFault. F: integer or float to the nearest float. B: true/false only.
  static std::string S(const Json* obj, const char* key, const std::string& def);
  static int I(const Json* obj, const char* key, int def);
  static float F(const Json* obj, const char* key, float def);
  static bool B(const Json* obj, const char* key, bool def);
  // The same getters over the members of one object, for readers that look up many of its keys.
  static std::string S(const ZvMembers& obj, ZvKey key, const std::string& def);
  static int I(const ZvMembers& obj, ZvKey key, int def);
  static float F(const ZvMembers& obj, ZvKey key, float def);
  static bool B(const ZvMembers& obj, ZvKey key, bool def);
  // field = S(obj, key, field) and so on, without copying the field when the key is missing.
  static void ReadS(const ZvMembers& obj, ZvKey key, std::string& field);
  static void ReadI(const ZvMembers& obj, ZvKey key, int& field);
  static void ReadF(const ZvMembers& obj, ZvKey key, float& field);
  static void ReadB(const ZvMembers& obj, ZvKey key, bool& field);

  // Builds the lookup indexes over the lists; FromJObject does it once. A project that was never
  // indexed is searched in list order; one edited after indexing must be indexed again.
  void Reindex();

  // First page with exactly that id, or nullptr.
  const ZvPage* PageById(const std::string& pageId) const;
  // Id of the first page with isHome, else of the first page, else "".
  std::string HomePageId() const;
  // First widget with that id over the pages in order; an empty id matches an empty widget id.
  const ZvWidget* FindWidget(std::string_view widgetId) const;
  // As FindWidget, but nullptr for an empty id.
  const ZvWidget* FindWidgetById(std::string_view widgetId) const;
  // First target with exactly that id (an empty id matches an empty target id), or nullptr.
  const ZvTarget* FindTarget(const std::string& targetId) const;
  // First command set with that id; nullptr for an empty id.
  const ZvCmdSet* FindCmdSet(const std::string& setId) const;
  // Asset entry by hash, or nullptr.
  const ZvAssetMeta* AssetOf(const std::string& hash) const;
  // First widget with that id on the pages whose id is pageId (all pages when it is empty): the
  // first such page that holds one decides. nullptr for an empty widget id.
  const ZvWidget* FindWidgetOn(const std::string& pageId, const std::string& widgetId) const;
  // First widget over the pages in order that has this name, an id other than exceptId and a
  // non-empty action list for the event.
  const ZvWidget* FirstNamedWithList(const std::string& name, const std::string& event,
                                     const std::string& exceptId) const;
  bool operator==(const ZvProject&) const = default;

 private:
  struct WidgetAt {
    uint32_t page = 0;
    uint32_t widget = 0;
  };
  // The widgets that have a non-empty list for one event, in document order, by name.
  struct NamedIndex {
    std::string event;
    std::vector<WidgetAt> at;
    ZvKeyIndex byName;
  };
  struct Indexes {
    ZvKeyIndex pages;
    ZvKeyIndex targets;
    ZvKeyIndex cmdSets;
    std::vector<WidgetAt> widgetAt;  // every widget, pages in order
    ZvKeyIndex widgets;              // over widgetAt
    std::vector<NamedIndex> named;
    bool operator==(const Indexes&) const { return true; }
  };
  void IndexLists();
  const ZvWidget* WidgetAtPos(const std::vector<WidgetAt>& at, uint32_t entry) const;

  Indexes _index;
};
