// The widget reader with its fix-ups, options, event actions and state binding.
#include "model/ZvWidget.h"

#include <cmath>
#include <limits>

#include "model/ZvMembers.h"
#include "model/ZvProject.h"
#include "model/ZvReadFault.h"
#include "model/ZvText.h"

namespace {

using P = ZvProject;

const Json* ObjectMember(const ZvMembers& o, ZvKey key) {
  const Json* v = o.Find(key);
  return v && v->is_object() ? v : nullptr;
}

const Json* ArrayMember(const ZvMembers& o, ZvKey key) {
  const Json* v = o.Find(key);
  return v && v->is_array() ? v : nullptr;
}

// A float cut toward zero to an int: negative, NaN and infinite give 0, above the int range
// gives the int maximum.
int CutToInt(float v) {
  if (!(v > 0) || std::isinf(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// JSON text of one element of a two-element option array: a string unchanged, null as "".
std::string OptionPart(const Json& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.get_ref<const std::string&>();
  return ZvJson::Dump(v);
}

void ReadStyle(const ZvMembers& s, ZvWidget& w) {
  P::ReadS(s, "fill", w.fill);
  P::ReadS(s, "fillActive", w.fillActive);
  P::ReadS(s, "borderColor", w.borderColor);
  P::ReadF(s, "borderWidth", w.borderWidth);
  P::ReadF(s, "radius", w.radius);
  P::ReadF(s, "opacity", w.opacity);
  P::ReadS(s, "image", w.image);
  P::ReadS(s, "imageActive", w.imageActive);
  P::ReadS(s, "imageFit", w.imageFit);
  P::ReadF(s, "imageTint", w.imageTint);
  P::ReadB(s, "clickAnim", w.clickAnim);
  P::ReadB(s, "valueLabel", w.valueLabel);
  P::ReadF(s, "clickScale", w.clickScale);
  w.clickMs = CutToInt(P::F(s, "clickMs", static_cast<float>(w.clickMs)));
  P::ReadS(s, "sound", w.sound);
  P::ReadF(s, "soundVolume", w.soundVolume);
  P::ReadS(s, "fx", w.fx);
  P::ReadF(s, "fxSpeed", w.fxSpeed);
  P::ReadF(s, "fxAmount", w.fxAmount);
  P::ReadS(s, "text", w.text);
  P::ReadS(s, "textColor", w.textColor);
  P::ReadF(s, "fontSize", w.fontSize);
  const float sp = P::F(s, "sp", 0);
  if (sp != 0 && !w.text.empty()) w.text = ZvText::ApplyLetterSpacing(w.text, sp, w.fontSize);
  P::ReadS(s, "font", w.font);
  P::ReadB(s, "italic", w.italic);
  P::ReadB(s, "bold", w.bold);
  P::ReadI(s, "align", w.align);
  P::ReadI(s, "valign", w.valign);
  P::ReadF(s, "padding", w.padding);
  P::ReadS(s, "onColor", w.onColor);
  P::ReadS(s, "offColor", w.offColor);
  P::ReadS(s, "onImage", w.onImage);
  P::ReadS(s, "offImage", w.offImage);
  P::ReadF(s, "min", w.minValue);
  P::ReadF(s, "max", w.maxValue);
  P::ReadF(s, "initValue", w.initValue);
  P::ReadS(s, "valueSuffix", w.valueSuffix);
}

void ReadOptions(const Json& list, ZvWidget& w) {
  for (const Json& e : list) {
    if (e.is_array()) {
      if (e.size() > 1) w.options.emplace_back(OptionPart(e[0]), OptionPart(e[1]));
    } else if (e.is_object()) {
      const ZvMembers m(&e);
      std::string t = P::S(m, "t", "");
      std::string v = P::S(m, "v", "");
      if (t.empty()) t = P::S(m, "first", "");
      if (v.empty()) v = P::S(m, "second", "");
      w.options.emplace_back(std::move(t), std::move(v));
    }
  }
}

void ReadActions(const Json& map, ZvWidget& w) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    std::vector<ZvAction> list;
    if (it->is_array()) {
      list.reserve(it->size());
      for (const Json& e : *it) list.push_back(ZvAction::FromJObject(e));
    }
    w.actions.emplace_back(it.key(), std::move(list));
  }
}

void ReadLook(const Json* look, std::string& fill, std::string& text, std::string& image, std::string& textColor) {
  const ZvMembers o(look);
  P::ReadS(o, "fill", fill);
  P::ReadS(o, "text", text);
  P::ReadS(o, "image", image);
  P::ReadS(o, "textColor", textColor);
}

void ReadBind(const Json& b, ZvStateBind& s) {
  const ZvMembers j(&b);
  P::ReadB(j, "enable", s.enable);
  P::ReadS(j, "source", s.sourceTargetId);
  P::ReadS(j, "mode", s.matchMode);
  P::ReadS(j, "value", s.matchValue);
  P::ReadS(j, "kind", s.sourceKind);
  if (s.sourceKind.empty()) s.sourceKind = "poll";
  P::ReadI(j, "pollMs", s.pollMs);
  P::ReadS(j, "pollCmd", s.pollCmd);
  P::ReadB(j, "pollHex", s.pollCmdHex);
  P::ReadS(j, "pingHost", s.pingHost);
  P::ReadI(j, "pingMs", s.pingMs);
  P::ReadI(j, "pingTimeoutMs", s.pingTimeoutMs);
  P::ReadS(j, "pjIp", s.pjIp);
  P::ReadS(j, "pjPwd", s.pjPwd);
  P::ReadI(j, "pjMs", s.pjMs);
  P::ReadS(j, "use", s.mode);
  if (s.mode.empty()) s.mode = "state";
  P::ReadB(j, "readHex", s.readHexConv);
  P::ReadS(j, "readNoColor", s.readNoReplyColor);
  P::ReadS(j, "readKey", s.readKey);
  P::ReadS(j, "readSpan", s.readSpanKey);
  P::ReadS(j, "readRegex", s.readRegex);
  P::ReadF(j, "readMin", s.readMin);
  P::ReadF(j, "readMax", s.readMax);
  P::ReadB(j, "readInvert", s.readInvert);
  P::ReadB(j, "readInt", s.readInt);
  if (const Json* t = ObjectMember(j, "onTrue"))
    ReadLook(t, s.onTrueFill, s.onTrueText, s.onTrueImage, s.onTrueTextColor);
  if (const Json* f = ObjectMember(j, "onFalse"))
    ReadLook(f, s.onFalseFill, s.onFalseText, s.onFalseImage, s.onFalseTextColor);
}

}  // namespace

std::string ZvWidget::QzCmd(std::string_view word) {
  if (word == "volup") return "vol+";
  if (word == "voldown") return "vol-";
  if (word == "pptfirst") return "media-1";
  if (word == "pptprev") return "prev";
  if (word == "pptnext") return "next";
  if (word == "pptlast") return {};
  return std::string(word);
}

const std::vector<ZvAction>& ZvWidget::ActionsOf(std::string_view event) const {
  static const std::vector<ZvAction> kNone;
  for (const auto& [name, list] : actions)
    if (name == event) return list;
  return kNone;
}

ZvWidget ZvWidget::FromJObject(const Json& o) {
  ZvWidget w;
  ReadInto(o, w);
  return w;
}

void ZvWidget::ReadInto(const Json& o, ZvWidget& w) {
  if (!o.is_object()) throw ZvReadFault("a widgets element is not an object");
  const ZvMembers j(&o);
  P::ReadS(j, "id", w.id);
  P::ReadS(j, "type", w.typeText);
  w.type = ZvWidgetTypeOf(w.typeText);
  P::ReadS(j, "name", w.name);
  P::ReadF(j, "x", w.x);
  P::ReadF(j, "y", w.y);
  P::ReadF(j, "w", w.w);
  P::ReadF(j, "h", w.h);
  P::ReadI(j, "z", w.z);
  P::ReadB(j, "visible", w.visible);
  P::ReadB(j, "noInput", w.noInput);
  P::ReadI(j, "cool", w.coolMs);
  P::ReadS(j, "vid", w.vidAsset);
  P::ReadB(j, "vidloop", w.vidLoop);
  P::ReadS(j, "vxU", w.vxUser);
  P::ReadS(j, "vxP", w.vxPass);
  P::ReadI(j, "vxW", w.vxWin);
  P::ReadS(j, "vxIp", w.vxIp);
  P::ReadS(j, "vxTarget", w.vxTarget);
  P::ReadI(j, "vxPort", w.vxPort);
  P::ReadS(j, "vxK", w.vxKind);
  if (w.vxKind.empty()) w.vxKind = "default";
  P::ReadS(j, "vxG", w.vxGroup);
  P::ReadS(j, "vxOw", w.vxOwner);
  P::ReadS(j, "qzIp", w.qzIp);
  P::ReadS(j, "qzTarget", w.qzTarget);
  P::ReadI(j, "qzPort", w.qzPort);
  P::ReadS(j, "qzK", w.qzKind);
  if (w.qzKind.empty()) w.qzKind = "standby";
  P::ReadS(j, "qzG", w.qzGroup);

  if (const Json* style = ObjectMember(j, "style")) {
    const ZvMembers s(style);
    ReadStyle(s, w);
    if (const Json* options = ArrayMember(s, "options")) ReadOptions(*options, w);
  }
  if (const Json* actions = ObjectMember(j, "actions")) ReadActions(*actions, w);

  // A control bar or follower names its media-player panel through its first vxctl/vxseek action.
  if (w.vxOwner.empty()) {
    for (const auto& entry : w.actions) {
      for (const ZvAction& a : entry.second) {
        if ((a.kind == ZvActionKind::VxCtl || a.kind == ZvActionKind::VxSeek) && !a.vxOwner.empty()) {
          w.vxOwner = a.vxOwner;
          break;
        }
      }
      if (!w.vxOwner.empty()) break;
    }
  }

  if (const Json* pollObj = ObjectMember(j, "poll")) {
    const ZvMembers poll(pollObj);
    P::ReadB(poll, "on", w.pollEnable);
    P::ReadI(poll, "ms", w.pollMs);
    P::ReadS(poll, "cmd", w.pollCmd);
    P::ReadB(poll, "hex", w.pollCmdHex);
  }
  if (const Json* bind = ObjectMember(j, "bind")) ReadBind(*bind, w.bind);

  // Older documents kept the poll settings on the widget.
  if (w.pollEnable && w.type == ZvWidgetType::Toggle) w.bind.enable = true;
  if (w.bind.pollCmd.empty()) {
    w.bind.pollCmd = w.pollCmd;
    w.bind.pollCmdHex = w.pollCmdHex;
    if (w.pollMs > 0) w.bind.pollMs = w.pollMs;
  }
  if (w.type == ZvWidgetType::Indicator && w.bind.mode == "read") w.bind.mode = "state";
  if (w.typeText == "frame") {
    w.SetType("group");
    if (w.fill.empty() || w.fill == "#232C38") w.fill = "#00000000";
  }

  P::ReadS(j, "echoClient", w.echoClientId);
  P::ReadS(j, "echoWidget", w.kbdEchoId);
  P::ReadS(j, "parent", w.parentId);
  P::ReadS(j, "tab", w.tabId);
  P::ReadB(j, "tabVertical", w.tabVertical);
  P::ReadB(j, "tabBox", w.tabBox);
  P::ReadS(j, "tabFor", w.tabFor);
  P::ReadF(j, "tabItemW", w.tabItemW);
  P::ReadB(j, "tabScroll", w.tabScroll);
  P::ReadB(j, "scrollLine", w.scrollLine);
  P::ReadS(j, "tabLineCol", w.tabLineCol);
  P::ReadF(j, "tabLineW", w.tabLineW);
  P::ReadS(j, "boxLineCol", w.boxLineCol);
  P::ReadF(j, "boxLineW", w.boxLineW);
  P::ReadF(j, "ch", w.contentH);
  P::ReadS(j, "contentDir", w.contentDir);
  P::ReadF(j, "padT", w.padT);
  P::ReadF(j, "padR", w.padR);
  P::ReadF(j, "padB", w.padB);
  P::ReadF(j, "padL", w.padL);
  P::ReadS(j, "tabSelBg", w.tabSelBg);
  P::ReadS(j, "suite", w.suiteTargetId);
  P::ReadB(j, "mediaGrid", w.mediaGrid);
  P::ReadI(j, "thumbPort", w.thumbPort);
  P::ReadI(j, "mediaCellW", w.mediaCellW);
  P::ReadI(j, "mediaCellH", w.mediaCellH);
  P::ReadI(j, "mediaGapX", w.mediaGapX);
  P::ReadI(j, "mediaGapY", w.mediaGapY);
  P::ReadI(j, "mediaPadT", w.mediaPadT);
  P::ReadI(j, "mediaPadX", w.mediaPadX);
  P::ReadI(j, "mediaNameFs", w.mediaNameFs);
  P::ReadI(j, "echoQuality", w.echoQuality);
  P::ReadI(j, "echoMaxFps", w.echoMaxFps);
  P::ReadI(j, "echoMaxW", w.echoMaxW);
  P::ReadI(j, "echoMonitor", w.echoMonitor);
  P::ReadB(j, "echoInteract", w.echoInteract);
  P::ReadS(j, "clockFormat", w.clockFormat);
  P::ReadS(j, "dateFormat", w.dateFormat);
  P::ReadI(j, "countdownSec", w.countdownSec);
  P::ReadS(j, "countdownFmt", w.countdownFmt);
  if (w.countdownSec < 1) w.countdownSec = 1;
  if (w.countdownSec > 86400) w.countdownSec = 86400;
  if (w.countdownFmt != "sec") w.countdownFmt = "mmss";
  P::ReadS(j, "varName", w.varName);
}
