// Reads and writes settings.json and project.json in the host's data folder.
#include "host/ZvHostStore.h"

#include "model/ZvJson.h"
#include "model/ZvProject.h"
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

bool ZvHostStore::WriteSettings(const std::string& lastPage, bool echoView, std::string* err) const {
  if (!platform::EnsureDir(_dataDir, err)) return false;
  Json j = Json::object();
  j["lastPage"] = lastPage;
  j["echoView"] = echoView;
  std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace);
  return platform::AtomicWriteFile(SettingsPath(), text, err);
}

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
