// What the panel shows: the project, the page on screen and the design size. Owned by the panel
// object, handed to its parts by reference; written by the page manager only. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct ZvPage;
struct ZvProject;

struct ZvWidget;

// The source PC ids that keyboard and zoom buttons resolved for echo views at run time, by view id.
// They stand in for the view's own "echoClient" until the next project; the project itself stays
// read-only. Any thread.
class ZvEchoClients {
 public:
  ZvEchoClients() = default;
  ZvEchoClients(const ZvEchoClients& other) : _ids(other.Snapshot()) {}
  ZvEchoClients& operator=(const ZvEchoClients& other);

  void Set(const std::string& viewId, const std::string& sourceId);
  std::optional<std::string> Get(const std::string& viewId) const;
  void Clear();

 private:
  std::map<std::string, std::string, std::less<>> Snapshot() const;
  mutable std::mutex _lock;
  std::map<std::string, std::string, std::less<>> _ids;
};

struct ZvPanelState {
  static constexpr int kDefaultDesignW = 1920;
  static constexpr int kDefaultDesignH = 1200;

  std::shared_ptr<const ZvProject> project;  // none until the first project is applied
  std::string curPageId;                     // the page on screen; empty at first
  // The last positive project size; 0 until a project sets it.
  int designW = 0;
  int designH = 0;

  // The design size in force: designW x designH, 1920 x 1200 where not set.
  int DesignW() const { return designW > 0 ? designW : kDefaultDesignW; }
  int DesignH() const { return designH > 0 ? designH : kDefaultDesignH; }
  const ZvProject* Project() const { return project.get(); }
  // The page of the project whose id is curPageId, or none.
  const ZvPage* CurrentPage() const;

  // Run-time source ids of echo views; cleared when a project is applied.
  ZvEchoClients echoClients;
  // A widget's "echoClient" as it stands now: the run-time id when one was stored, else its own.
  std::string EchoClientOf(const ZvWidget& w) const;
};
