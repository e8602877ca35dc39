// The action reader with its "vxctl", "wol" and "vxSeek" rules, and the run targets.
#include "model/ZvAction.h"

#include "model/ZvNames.h"
#include "model/ZvProject.h"
#include "model/ZvReadFault.h"
#include "platform/text/Number.h"

namespace {

constexpr std::array<std::string_view, kZvActionKindCount> kKindNames = {
    "",       "goto",   "back", "home",   "send", "var",       "vxctl", "vxseek",
    "pjlink", "sysctl", "run",  "runset", "echo", "setwidget", "delay", "start"};

// "vxSeek": null or missing -1; a number its value; a boolean 1 or 0; a numeric string its
// number; anything else fails the read.
double ReadSeek(const Json& o) {
  const auto it = o.find("vxSeek");
  if (it == o.end() || it->is_null()) return -1;
  if (it->is_number()) return it->get<double>();
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) {
    if (const auto v = platform::ParseDouble(it->get_ref<const std::string&>())) return *v;
  }
  throw ZvReadFault("an action's vxSeek is not a number");
}

}  // namespace

ZvActionKind ZvActionKindOf(std::string_view text) { return ZvEnumOf<ZvActionKind>(kKindNames, text); }

std::string_view ZvActionKindName(ZvActionKind kind) { return ZvEnumName(kKindNames, kind); }

ZvRunTarget ZvRunTarget::FromJObject(const Json& o) {
  ZvRunTarget t;
  t.page = ZvProject::S(&o, "page", t.page);
  t.widget = ZvProject::S(&o, "widget", t.widget);
  t.delayMs = ZvProject::I(&o, "ms", t.delayMs);
  return t;
}

ZvAction ZvAction::FromJObject(const Json& o) {
  if (!o.is_object()) throw ZvReadFault("an action element is not an object");
  using P = ZvProject;
  const Json* j = &o;
  ZvAction a;
  a.SetKind(P::S(j, "kind", a.kindText));
  a.targetId = P::S(j, "target", a.targetId);
  a.data = P::S(j, "data", a.data);
  a.format = P::S(j, "format", a.format);
  a.valuePercent = P::B(j, "valuePercent", a.valuePercent);
  a.pageId = P::S(j, "page", a.pageId);
  a.delayMs = P::I(j, "ms", a.delayMs);
  a.echoClientId = P::S(j, "client", a.echoClientId);
  a.echoWidgetId = P::S(j, "echoWidget", a.echoWidgetId);
  a.echoCmd = P::S(j, "cmd", a.echoCmd);
  a.echoQuality = P::I(j, "quality", a.echoQuality);
  a.echoMaxFps = P::I(j, "maxFps", a.echoMaxFps);
  a.wolMac = P::S(j, "mac", a.wolMac);
  a.wolIp = P::S(j, "ip", a.wolIp);
  a.pjIp = P::S(j, "pjip", a.pjIp);
  a.pjOn = P::B(j, "pjon", a.pjOn);
  a.pjPwd = P::S(j, "pjpwd", a.pjPwd);
  a.sysIp = P::S(j, "sysip", a.sysIp);
  a.sysOp = P::S(j, "sysop", a.sysOp);
  a.sysStep = P::I(j, "sysstep", a.sysStep);
  a.sysMac = P::S(j, "sysmac", a.sysMac);
  a.swTarget = P::S(j, "swid", a.swTarget);
  a.vxAct = P::S(j, "vxAct", a.vxAct);
  a.vxOwner = P::S(j, "vxOw2", a.vxOwner);
  if (a.kind == ZvActionKind::VxCtl && a.vxAct.empty()) a.vxAct = "pause";
  a.vxSeekPct = ReadSeek(o);
  a.swVis = P::I(j, "swvis", a.swVis);
  a.swEn = P::I(j, "swen", a.swEn);
  a.swTab = P::S(j, "swtab", a.swTab);
  if (a.kindText == "wol") {
    a.SetKind("sysctl");
    a.sysOp = "wake";
    if (a.sysIp.empty()) a.sysIp = a.wolIp;
    if (a.sysMac.empty()) a.sysMac = a.wolMac;
  }
  a.cmdSetId = P::S(j, "cmdset", a.cmdSetId);
  a.cmdNodeId = P::S(j, "cmdnode", a.cmdNodeId);
  a.cmdGroupId = P::S(j, "cmdgrp", a.cmdGroupId);
  if (const auto it = o.find("targets"); it != o.end() && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      ZvRunTarget t = ZvRunTarget::FromJObject(e);
      if (!t.widget.empty()) a.runTargets.push_back(std::move(t));
    }
  }
  return a;
}
