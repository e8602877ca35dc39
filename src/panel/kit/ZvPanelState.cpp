// The page on screen, looked up in the project shown.
#include "panel/kit/ZvPanelState.h"

#include "model/ZvProject.h"
#include "model/ZvWidget.h"

// Answers what the panel shows from its stored ids: the current page is looked up in the project
// on each call, and an echo view's source is the run-time id, if one is stored, before the
// widget's own.
const ZvPage* ZvPanelState::CurrentPage() const { return project ? project->PageById(curPageId) : nullptr; }

ZvEchoClients& ZvEchoClients::operator=(const ZvEchoClients& other) {
  if (this == &other) return *this;
  // The copy is made under other's lock, which is released before this one is taken, so two stores
  // assigned to each other cannot deadlock.
  auto ids = other.Snapshot();
  std::lock_guard<std::mutex> g(_lock);
  _ids = std::move(ids);
  return *this;
}

void ZvEchoClients::Set(const std::string& viewId, const std::string& sourceId) {
  std::lock_guard<std::mutex> g(_lock);
  _ids[viewId] = sourceId;
}

std::optional<std::string> ZvEchoClients::Get(const std::string& viewId) const {
  std::lock_guard<std::mutex> g(_lock);
  auto it = _ids.find(viewId);
  if (it == _ids.end()) return std::nullopt;
  return it->second;
}

void ZvEchoClients::Clear() {
  std::lock_guard<std::mutex> g(_lock);
  _ids.clear();
}

std::map<std::string, std::string, std::less<>> ZvEchoClients::Snapshot() const {
  std::lock_guard<std::mutex> g(_lock);
  return _ids;
}

std::string ZvPanelState::EchoClientOf(const ZvWidget& w) const {
  // A stored id wins even when empty; only a missing entry falls through.
  if (!w.id.empty()) {
    if (auto id = echoClients.Get(w.id)) return *id;
  }
  return w.echoClientId;
}
