// One action of a widget event, page entry, tab tap or command-set node, and its run targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ZvJson.h"

// The kinds of action the interpreter knows, as the reader parses "kind" (exactly, case
// matters). Delay and Start are handled by the list and command-set runners; any other text is
// Unknown and keeps its text in ZvAction::kindText.
enum class ZvActionKind : uint8_t {
  Unknown,
  Goto,
  Back,
  Home,
  Send,
  Var,
  VxCtl,
  VxSeek,
  Pjlink,
  SysCtl,
  Run,
  RunSet,
  Echo,
  SetWidget,
  Delay,
  Start,
};
inline constexpr size_t kZvActionKindCount = static_cast<size_t>(ZvActionKind::Start) + 1;

// The kind a text names, Unknown for any other text; and the text of a kind ("" for Unknown).
ZvActionKind ZvActionKindOf(std::string_view text);
std::string_view ZvActionKindName(ZvActionKind kind);

// One button whose click actions a "run" action calls.
struct ZvRunTarget {
  std::string page;    // "page": page of the button; empty = search all pages
  std::string widget;  // "widget": id of the button (elements without one are skipped)
  int delayMs = 500;   // "ms": pause before this button's actions run

  static ZvRunTarget FromJObject(const Json& o);
  bool operator==(const ZvRunTarget&) const = default;
};

struct ZvAction {
  ZvActionKind kind = ZvActionKind::Send;  // parsed from kindText
  std::string kindText = "send";           // "kind" as written ("wol" is read as "sysctl" with sysOp "wake")
  std::string targetId;                    // "target"
  std::string data;                        // "data"
  std::string format = "ascii";            // "format"
  bool valuePercent = false;               // "valuePercent"
  std::string pageId;                      // "page"
  int delayMs = 200;                       // "ms"
  std::string echoClientId;                // "client"
  std::string echoWidgetId;                // "echoWidget"
  std::string echoCmd = "toggle";          // "cmd"
  int echoQuality = 60;                    // "quality"
  int echoMaxFps = 30;                     // "maxFps"
  std::string wolMac;                      // "mac"
  std::string wolIp;                       // "ip"
  std::string pjIp;                        // "pjip"
  bool pjOn = true;                        // "pjon"
  std::string pjPwd;                       // "pjpwd"
  std::string sysIp;                       // "sysip"
  std::string sysOp;                       // "sysop"
  int sysStep = 2;                         // "sysstep"
  std::string sysMac;                      // "sysmac"
  std::string swTarget;                    // "swid"
  std::string swTab;                       // "swtab"
  std::string vxAct;                       // "vxAct" ("pause" for an empty "vxctl")
  std::string vxOwner;                     // "vxOw2"
  double vxSeekPct = -1;                   // "vxSeek"; -1 = none
  int swVis = 0;                           // "swvis": 0 unchanged, > 0 show, < 0 hide
  int swEn = 0;                            // "swen": 0 unchanged, > 0 enable, < 0 disable
  std::string cmdSetId;                    // "cmdset"
  std::string cmdNodeId;                   // "cmdnode"
  std::string cmdGroupId;                  // "cmdgrp"
  std::vector<ZvRunTarget> runTargets;     // "targets"

  // Sets the kind text and the kind parsed from it.
  void SetKind(std::string text) {
    kindText = std::move(text);
    kind = ZvActionKindOf(kindText);
  }

  // Reads one action object. Throws ZvReadFault when the element is not an object, on a bad
  // "vxSeek" and on an integer outside 32 bits.
  static ZvAction FromJObject(const Json& o);
  bool operator==(const ZvAction&) const = default;
};
