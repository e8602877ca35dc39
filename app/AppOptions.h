// Command-line options of zelvane-pad.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct AppOptions {
  std::string dataDir;     // persistent data folder; empty = the user's data folder
  std::string deviceName;  // empty = the host name
  int width = 0;           // window size; 0 = full screen (1920x1200 when headless)
  int height = 0;
  bool headless = false;
  std::string screenshot;  // PNG of the last frame, written at shut-down
  std::string dumpTree;    // UI tree as JSON, written with the last frame
  double exitAfter = -1;   // seconds until a clean stop; negative = run until told to stop
  std::string input;       // a JSON list of timed input events to play from the first frame
  bool help = false;
};

// Parses argv[1..]; on a bad option returns nullopt and sets *error.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string* error);

std::string AppUsage();

// The user's data folder for zelvane-pad ($XDG_DATA_HOME or ~/.local/share, then "zelvane-pad").
std::string DefaultDataDir();
