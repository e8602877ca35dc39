// The host's stored files in its data folder: settings.json and project.json.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct ZvProject;

class ZvHostStore {
 public:
  // What settings.json holds; a missing member stays unset.
  struct Settings {
    std::string lastPage;
    std::optional<bool> echoView;
  };

  // The stored project: its text as read (set once the text parsed as JSON) and the model.
  struct StoredProject {
    std::string json;
    std::shared_ptr<ZvProject> project;
  };

  explicit ZvHostStore(std::string dataDir = {}) : _dataDir(std::move(dataDir)) {}
  void SetDataDir(std::string dataDir) { _dataDir = std::move(dataDir); }
  const std::string& DataDir() const { return _dataDir; }

  std::string SettingsPath() const;
  std::string ProjectJsonPath() const;
  std::string AssetsDir() const;

  // Creates the data folder and its asset folder.
  bool EnsureFolders(std::string* err) const;

  bool HasSettings() const;
  // Reads settings.json; none with a reason when it cannot be read or is not a JSON object.
  std::optional<Settings> ReadSettings(std::string* err) const;
  // The text of settings.json: indented JSON.
  static std::string SettingsText(const std::string& lastPage, bool echoView);
  // Hands settings.json to the background writer (atomic, owner-only, the folder created when
  // missing) and returns at once; a failure logs the warning on the writer's thread.
  void QueueSettings(const std::string& lastPage, bool echoView) const;
  // Waits until the settings queued so far are on disk (or failed).
  void FlushSettings() const;

  bool HasProject() const;
  // Reads and models project.json. False with a reason on failure; out->json is filled as soon
  // as the text parses as JSON, even when the model reader then refuses it.
  bool ReadProject(StoredProject* out, std::string* err) const;

 private:
  std::string _dataDir;
};
