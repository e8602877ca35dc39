// Test helper: reads a project from JSON text the way the host does.
#pragma once

#include <memory>
#include <string>

#include "model/ZvJson.h"
#include "model/ZvProject.h"

struct ReadResult {
  std::shared_ptr<ZvProject> project;
  std::string err;
};

inline ReadResult ReadProjectText(const std::string& text) {
  ReadResult r;
  const auto json = ZvJson::Parse(text, &r.err);
  if (!json) return r;
  r.project = ZvProject::FromJObject(*json, &r.err);
  return r;
}

// Reads one widget object given as JSON text (via a one-page project, so page migrations run).
inline ZvWidget ReadOneWidget(const std::string& widgetJson) {
  const ReadResult r = ReadProjectText(R"({"pages":[{"widgets":[)" + widgetJson + "]}]}");
  if (!r.project || r.project->pages.empty() || r.project->pages[0].widgets.empty()) return ZvWidget{};
  return r.project->pages[0].widgets[0];
}
