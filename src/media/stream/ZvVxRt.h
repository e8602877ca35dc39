// Plain records of a media-player panel: its live state and its Qzora library cache.
#pragma once

#include <string>
#include <vector>

// The live state of one media-player panel, one per panel widget id; control bars, labels and
// sliders that follow the panel read the same record.
struct ZvVxRt {
  int kind = 0;       // media list: 0 standby, 1 main, 2 group
  std::string group;  // group addressed in kind 2
  int win = 1;        // Vexlo window addressed by every request (1 or more)
  int cat = 0;        // category filter of the file grid, 0 for all
  bool playing = false;
  std::string media;  // current media, empty when none
  double pos = 0;     // seconds, sampled at posAt
  double dur = 0;     // seconds; 0.1 or less means no duration
  int vol = 0;        // percent
  bool mute = false;
  double posAt = 0;  // real time since start-up when pos was sampled
  std::vector<int> winIds;
  std::vector<std::string> winNames;  // parallel to winIds
};

// The Qzora libraries of one panel as its last boot saw them.
struct ZvQzCache {
  std::vector<std::string> groups;  // names of the libraries of kind "group", in reply order
  std::string libId;                // library chosen by the last boot; empty before
};
