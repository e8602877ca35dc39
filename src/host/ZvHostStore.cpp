// Reads settings.json and project.json in the host's data folder and queues settings.json for
// the background writer.
#include "host/ZvHostStore.h"

#include "model/ZvJson.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Files.h"

std::string ZvHostStore::SettingsPath() const { return platform::JoinPath(_dataDir, "settings.json"); }
std::string ZvHostStore::ProjectJsonPath() const { return platform::JoinPath(_dataDir, "project.json"); }
std::string ZvHostStore::AssetsDir() const { return platform::JoinPath(_dataDir, "assets"); }

bool ZvHostStore::EnsureFolders(std::string* err) const {
  return platform::EnsureDir(_dataDir, err) && platform::EnsureDir(AssetsDir(), err);
}

bool ZvHostStore::HasSettings() const { return platform::FileExists(SettingsPath()); }
bool ZvHostStore::HasProject() const { return platform::FileExists(ProjectJsonPath()); }

std::optional<ZvHostStore::Settings> ZvHostStore::ReadSettings(std::string* err) const {
  auto text = platform::ReadFile(SettingsPath(), err);
  if (!text) return std::nullopt;
  auto json = ZvJson::Parse(*text, err);
  if (!json) return std::nullopt;
  if (!json->is_object()) {
    if (err) *err = "not a JSON object";
    return std::nullopt;
  }
  Settings s;
  auto page = json->find("lastPage");
  if (page != json->end() && page->is_string()) s.lastPage = page->get<std::string>();
  auto echo = json->find("echoView");
  if (echo != json->end() && echo->is_boolean()) s.echoView = echo->get<bool>();
  return s;
}

std::string ZvHostStore::SettingsText(const std::string& lastPage, bool echoView) {
  Json j = Json::object();
  j["lastPage"] = lastPage;
  j["echoView"] = echoView;
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

void ZvHostStore::QueueSettings(const std::string& lastPage, bool echoView) const {
  platform::BackgroundWriter::Shared().Write(SettingsPath(), SettingsText(lastPage, echoView),
                                             [](bool ok, const std::string& err) {
                                               if (!ok) ZvLog::W("{0}", "设置保存失败: " + err);
                                             });
}

void ZvHostStore::FlushSettings() const { platform::BackgroundWriter::Shared().Flush(SettingsPath()); }

bool ZvHostStore::ReadProject(StoredProject* out, std::string* err) const {
  auto text = platform::ReadFile(ProjectJsonPath(), err);
  if (!text) return false;
  auto json = ZvJson::Parse(*text, err);
  if (!json) return false;
  if (!json->is_object()) {
    if (err) *err = "not a JSON object";
    return false;
  }
  out->json = std::move(*text);
  std::string reason;
  out->project = ZvProject::FromJObject(*json, &reason);
  if (!out->project) {
    if (err) *err = reason.empty() ? "project refused" : reason;
    return false;
  }
  return true;
}
