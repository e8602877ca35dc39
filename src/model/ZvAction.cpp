// The action reader with its "vxctl", "wol" and "vxSeek" rules, and the run targets.
#include "model/ZvAction.h"

#include "model/ZvMembers.h"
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
double ReadSeek(const ZvMembers& o) {
  const Json* it = o.Find("vxSeek");
  if (!it || it->is_null()) return -1;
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
  const ZvMembers m(&o);
  ZvRunTarget t;
  ZvProject::ReadS(m, "page", t.page);
  ZvProject::ReadS(m, "widget", t.widget);
  ZvProject::ReadI(m, "ms", t.delayMs);
  return t;
}

ZvAction ZvAction::FromJObject(const Json& o) {
  if (!o.is_object()) throw ZvReadFault("an action element is not an object");
  using P = ZvProject;
  const ZvMembers j(&o);
  ZvAction a;
  P::ReadS(j, "kind", a.kindText);
  a.kind = ZvActionKindOf(a.kindText);
  P::ReadS(j, "target", a.targetId);
  P::ReadS(j, "data", a.data);
  P::ReadS(j, "format", a.format);
  P::ReadB(j, "valuePercent", a.valuePercent);
  P::ReadS(j, "page", a.pageId);
  P::ReadI(j, "ms", a.delayMs);
  P::ReadS(j, "client", a.echoClientId);
  P::ReadS(j, "echoWidget", a.echoWidgetId);
  P::ReadS(j, "cmd", a.echoCmd);
  P::ReadI(j, "quality", a.echoQuality);
  P::ReadI(j, "maxFps", a.echoMaxFps);
  P::ReadS(j, "mac", a.wolMac);
  P::ReadS(j, "ip", a.wolIp);
  P::ReadS(j, "pjip", a.pjIp);
  P::ReadB(j, "pjon", a.pjOn);
  P::ReadS(j, "pjpwd", a.pjPwd);
  P::ReadS(j, "sysip", a.sysIp);
  P::ReadS(j, "sysop", a.sysOp);
  P::ReadI(j, "sysstep", a.sysStep);
  P::ReadS(j, "sysmac", a.sysMac);
  P::ReadS(j, "swid", a.swTarget);
  P::ReadS(j, "vxAct", a.vxAct);
  P::ReadS(j, "vxOw2", a.vxOwner);
  if (a.kind == ZvActionKind::VxCtl && a.vxAct.empty()) a.vxAct = "pause";
  a.vxSeekPct = ReadSeek(j);
  P::ReadI(j, "swvis", a.swVis);
  P::ReadI(j, "swen", a.swEn);
  P::ReadS(j, "swtab", a.swTab);
  if (a.kindText == "wol") {
    a.SetKind("sysctl");
    a.sysOp = "wake";
    if (a.sysIp.empty()) a.sysIp = a.wolIp;
    if (a.sysMac.empty()) a.sysMac = a.wolMac;
  }
  P::ReadS(j, "cmdset", a.cmdSetId);
  P::ReadS(j, "cmdnode", a.cmdNodeId);
  P::ReadS(j, "cmdgrp", a.cmdGroupId);
  if (const Json* it = j.Find("targets"); it && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      ZvRunTarget t = ZvRunTarget::FromJObject(e);
      if (!t.widget.empty()) a.runTargets.push_back(std::move(t));
    }
  }
  return a;
}
