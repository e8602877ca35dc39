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
  r.project = ZvProject::FromText(text, &r.err);
  return r;
}
