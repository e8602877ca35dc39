// One action of a widget event, page entry, tab tap or command-set node, and its run targets.
#pragma once

#include <string>
#include <vector>

#include "model/ZvJson.h"

// One button whose click actions a "run" action calls.
struct ZvRunTarget {
  std::string page;    // "page": page of the button; empty = search all pages
  std::string widget;  // "widget": id of the button (elements without one are skipped)
  int delayMs = 500;   // "ms": pause before this button's actions run

  static ZvRunTarget FromJObject(const Json& o);
  bool operator==(const ZvRunTarget&) const = default;
};

struct ZvAction {
  std::string kind = "send";            // "kind" ("wol" is read as "sysctl" with sysOp "wake")
  std::string targetId;                 // "target"
  std::string data;                     // "data"
  std::string format = "ascii";         // "format"
  bool valuePercent = false;            // "valuePercent"
  std::string pageId;                   // "page"
  int delayMs = 200;                    // "ms"
  std::string echoClientId;             // "client"
  std::string echoWidgetId;             // "echoWidget"
  std::string echoCmd = "toggle";       // "cmd"
  int echoQuality = 60;                 // "quality"
  int echoMaxFps = 30;                  // "maxFps"
  std::string wolMac;                   // "mac"
  std::string wolIp;                    // "ip"
  std::string pjIp;                     // "pjip"
  bool pjOn = true;                     // "pjon"
  std::string pjPwd;                    // "pjpwd"
  std::string sysIp;                    // "sysip"
  std::string sysOp;                    // "sysop"
  int sysStep = 2;                      // "sysstep"
  std::string sysMac;                   // "sysmac"
  std::string swTarget;                 // "swid"
  std::string swTab;                    // "swtab"
  std::string vxAct;                    // "vxAct" ("pause" for an empty "vxctl")
  std::string vxOwner;                  // "vxOw2"
  double vxSeekPct = -1;                // "vxSeek"; -1 = none
  int swVis = 0;                        // "swvis": 0 unchanged, > 0 show, < 0 hide
  int swEn = 0;                         // "swen": 0 unchanged, > 0 enable, < 0 disable
  std::string cmdSetId;                 // "cmdset"
  std::string cmdNodeId;                // "cmdnode"
  std::string cmdGroupId;               // "cmdgrp"
  std::vector<ZvRunTarget> runTargets;  // "targets"

  // Reads one action object. Throws ZvReadFault when the element is not an object, on a bad
  // "vxSeek" and on an integer outside 32 bits.
  static ZvAction FromJObject(const Json& o);
  bool operator==(const ZvAction&) const = default;
};
