// The widget reader with its fix-ups, options, event actions and state binding.
#include "model/ZvWidget.h"

#include <cmath>
#include <limits>

#include "model/ZvProject.h"
#include "model/ZvReadFault.h"
#include "model/ZvText.h"

namespace {

using P = ZvProject;

const Json* ObjectMember(const Json& o, const char* key) {
  const auto it = o.find(key);
  return (it != o.end() && it->is_object()) ? &*it : nullptr;
}

const Json* ArrayMember(const Json* o, const char* key) {
  if (!o) return nullptr;
  const auto it = o->find(key);
  return (it != o->end() && it->is_array()) ? &*it : nullptr;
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

void ReadStyle(const Json* s, ZvWidget& w) {
  w.fill = P::S(s, "fill", w.fill);
  w.fillActive = P::S(s, "fillActive", w.fillActive);
  w.borderColor = P::S(s, "borderColor", w.borderColor);
  w.borderWidth = P::F(s, "borderWidth", w.borderWidth);
  w.radius = P::F(s, "radius", w.radius);
  w.opacity = P::F(s, "opacity", w.opacity);
  w.image = P::S(s, "image", w.image);
  w.imageActive = P::S(s, "imageActive", w.imageActive);
  w.imageFit = P::S(s, "imageFit", w.imageFit);
  w.imageTint = P::F(s, "imageTint", w.imageTint);
  w.clickAnim = P::B(s, "clickAnim", w.clickAnim);
  w.valueLabel = P::B(s, "valueLabel", w.valueLabel);
  w.clickScale = P::F(s, "clickScale", w.clickScale);
  w.clickMs = CutToInt(P::F(s, "clickMs", static_cast<float>(w.clickMs)));
  w.sound = P::S(s, "sound", w.sound);
  w.soundVolume = P::F(s, "soundVolume", w.soundVolume);
  w.fx = P::S(s, "fx", w.fx);
  w.fxSpeed = P::F(s, "fxSpeed", w.fxSpeed);
  w.fxAmount = P::F(s, "fxAmount", w.fxAmount);
  w.text = P::S(s, "text", w.text);
  w.textColor = P::S(s, "textColor", w.textColor);
  w.fontSize = P::F(s, "fontSize", w.fontSize);
  const float sp = P::F(s, "sp", 0);
  if (sp != 0 && !w.text.empty()) w.text = ZvText::ApplyLetterSpacing(w.text, sp, w.fontSize);
  w.font = P::S(s, "font", w.font);
  w.italic = P::B(s, "italic", w.italic);
  w.bold = P::B(s, "bold", w.bold);
  w.align = P::I(s, "align", w.align);
  w.valign = P::I(s, "valign", w.valign);
  w.padding = P::F(s, "padding", w.padding);
  w.onColor = P::S(s, "onColor", w.onColor);
  w.offColor = P::S(s, "offColor", w.offColor);
  w.onImage = P::S(s, "onImage", w.onImage);
  w.offImage = P::S(s, "offImage", w.offImage);
  w.minValue = P::F(s, "min", w.minValue);
  w.maxValue = P::F(s, "max", w.maxValue);
  w.initValue = P::F(s, "initValue", w.initValue);
  w.valueSuffix = P::S(s, "valueSuffix", w.valueSuffix);
}

void ReadOptions(const Json& list, ZvWidget& w) {
  for (const Json& e : list) {
    if (e.is_array()) {
      if (e.size() > 1) w.options.emplace_back(OptionPart(e[0]), OptionPart(e[1]));
    } else if (e.is_object()) {
      std::string t = P::S(&e, "t", "");
      std::string v = P::S(&e, "v", "");
      if (t.empty()) t = P::S(&e, "first", "");
      if (v.empty()) v = P::S(&e, "second", "");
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

void ReadLook(const Json* o, std::string& fill, std::string& text, std::string& image, std::string& textColor) {
  fill = P::S(o, "fill", fill);
  text = P::S(o, "text", text);
  image = P::S(o, "image", image);
  textColor = P::S(o, "textColor", textColor);
}

void ReadBind(const Json& b, ZvStateBind& s) {
  const Json* j = &b;
  s.enable = P::B(j, "enable", s.enable);
  s.sourceTargetId = P::S(j, "source", s.sourceTargetId);
  s.matchMode = P::S(j, "mode", s.matchMode);
  s.matchValue = P::S(j, "value", s.matchValue);
  s.sourceKind = P::S(j, "kind", s.sourceKind);
  if (s.sourceKind.empty()) s.sourceKind = "poll";
  s.pollMs = P::I(j, "pollMs", s.pollMs);
  s.pollCmd = P::S(j, "pollCmd", s.pollCmd);
  s.pollCmdHex = P::B(j, "pollHex", s.pollCmdHex);
  s.pingHost = P::S(j, "pingHost", s.pingHost);
  s.pingMs = P::I(j, "pingMs", s.pingMs);
  s.pingTimeoutMs = P::I(j, "pingTimeoutMs", s.pingTimeoutMs);
  s.pjIp = P::S(j, "pjIp", s.pjIp);
  s.pjPwd = P::S(j, "pjPwd", s.pjPwd);
  s.pjMs = P::I(j, "pjMs", s.pjMs);
  s.mode = P::S(j, "use", s.mode);
  if (s.mode.empty()) s.mode = "state";
  s.readHexConv = P::B(j, "readHex", s.readHexConv);
  s.readNoReplyColor = P::S(j, "readNoColor", s.readNoReplyColor);
  s.readKey = P::S(j, "readKey", s.readKey);
  s.readSpanKey = P::S(j, "readSpan", s.readSpanKey);
  s.readRegex = P::S(j, "readRegex", s.readRegex);
  s.readMin = P::F(j, "readMin", s.readMin);
  s.readMax = P::F(j, "readMax", s.readMax);
  s.readInvert = P::B(j, "readInvert", s.readInvert);
  s.readInt = P::B(j, "readInt", s.readInt);
  if (const Json* t = ObjectMember(b, "onTrue"))
    ReadLook(t, s.onTrueFill, s.onTrueText, s.onTrueImage, s.onTrueTextColor);
  if (const Json* f = ObjectMember(b, "onFalse"))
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
  if (!o.is_object()) throw ZvReadFault("a widgets element is not an object");
  const Json* j = &o;
  ZvWidget w;
  w.id = P::S(j, "id", w.id);
  w.type = P::S(j, "type", w.type);
  w.name = P::S(j, "name", w.name);
  w.x = P::F(j, "x", w.x);
  w.y = P::F(j, "y", w.y);
  w.w = P::F(j, "w", w.w);
  w.h = P::F(j, "h", w.h);
  w.z = P::I(j, "z", w.z);
  w.visible = P::B(j, "visible", w.visible);
  w.noInput = P::B(j, "noInput", w.noInput);
  w.coolMs = P::I(j, "cool", w.coolMs);
  w.vidAsset = P::S(j, "vid", w.vidAsset);
  w.vidLoop = P::B(j, "vidloop", w.vidLoop);
  w.vxUser = P::S(j, "vxU", w.vxUser);
  w.vxPass = P::S(j, "vxP", w.vxPass);
  w.vxWin = P::I(j, "vxW", w.vxWin);
  w.vxIp = P::S(j, "vxIp", w.vxIp);
  w.vxTarget = P::S(j, "vxTarget", w.vxTarget);
  w.vxPort = P::I(j, "vxPort", w.vxPort);
  w.vxKind = P::S(j, "vxK", w.vxKind);
  if (w.vxKind.empty()) w.vxKind = "default";
  w.vxGroup = P::S(j, "vxG", w.vxGroup);
  w.vxOwner = P::S(j, "vxOw", w.vxOwner);
  w.qzIp = P::S(j, "qzIp", w.qzIp);
  w.qzTarget = P::S(j, "qzTarget", w.qzTarget);
  w.qzPort = P::I(j, "qzPort", w.qzPort);
  w.qzKind = P::S(j, "qzK", w.qzKind);
  if (w.qzKind.empty()) w.qzKind = "standby";
  w.qzGroup = P::S(j, "qzG", w.qzGroup);

  const Json* style = ObjectMember(o, "style");
  if (style) ReadStyle(style, w);
  if (const Json* options = ArrayMember(style, "options")) ReadOptions(*options, w);
  if (const Json* actions = ObjectMember(o, "actions")) ReadActions(*actions, w);

  // A control bar or follower names its media-player panel through its first vxctl/vxseek action.
  if (w.vxOwner.empty()) {
    for (const auto& entry : w.actions) {
      for (const ZvAction& a : entry.second) {
        if ((a.kind == "vxctl" || a.kind == "vxseek") && !a.vxOwner.empty()) {
          w.vxOwner = a.vxOwner;
          break;
        }
      }
      if (!w.vxOwner.empty()) break;
    }
  }

  if (const Json* poll = ObjectMember(o, "poll")) {
    w.pollEnable = P::B(poll, "on", w.pollEnable);
    w.pollMs = P::I(poll, "ms", w.pollMs);
    w.pollCmd = P::S(poll, "cmd", w.pollCmd);
    w.pollCmdHex = P::B(poll, "hex", w.pollCmdHex);
  }
  if (const Json* bind = ObjectMember(o, "bind")) ReadBind(*bind, w.bind);

  // Older documents kept the poll settings on the widget.
  if (w.pollEnable && w.type == "toggle") w.bind.enable = true;
  if (w.bind.pollCmd.empty()) {
    w.bind.pollCmd = w.pollCmd;
    w.bind.pollCmdHex = w.pollCmdHex;
    if (w.pollMs > 0) w.bind.pollMs = w.pollMs;
  }
  if (w.type == "indicator" && w.bind.mode == "read") w.bind.mode = "state";
  if (w.type == "frame") {
    w.type = "group";
    if (w.fill.empty() || w.fill == "#232C38") w.fill = "#00000000";
  }

  w.echoClientId = P::S(j, "echoClient", w.echoClientId);
  w.kbdEchoId = P::S(j, "echoWidget", w.kbdEchoId);
  w.parentId = P::S(j, "parent", w.parentId);
  w.tabId = P::S(j, "tab", w.tabId);
  w.tabVertical = P::B(j, "tabVertical", w.tabVertical);
  w.tabBox = P::B(j, "tabBox", w.tabBox);
  w.tabFor = P::S(j, "tabFor", w.tabFor);
  w.tabItemW = P::F(j, "tabItemW", w.tabItemW);
  w.tabScroll = P::B(j, "tabScroll", w.tabScroll);
  w.scrollLine = P::B(j, "scrollLine", w.scrollLine);
  w.tabLineCol = P::S(j, "tabLineCol", w.tabLineCol);
  w.tabLineW = P::F(j, "tabLineW", w.tabLineW);
  w.boxLineCol = P::S(j, "boxLineCol", w.boxLineCol);
  w.boxLineW = P::F(j, "boxLineW", w.boxLineW);
  w.contentH = P::F(j, "ch", w.contentH);
  w.contentDir = P::S(j, "contentDir", w.contentDir);
  w.padT = P::F(j, "padT", w.padT);
  w.padR = P::F(j, "padR", w.padR);
  w.padB = P::F(j, "padB", w.padB);
  w.padL = P::F(j, "padL", w.padL);
  w.tabSelBg = P::S(j, "tabSelBg", w.tabSelBg);
  w.suiteTargetId = P::S(j, "suite", w.suiteTargetId);
  w.mediaGrid = P::B(j, "mediaGrid", w.mediaGrid);
  w.thumbPort = P::I(j, "thumbPort", w.thumbPort);
  w.mediaCellW = P::I(j, "mediaCellW", w.mediaCellW);
  w.mediaCellH = P::I(j, "mediaCellH", w.mediaCellH);
  w.mediaGapX = P::I(j, "mediaGapX", w.mediaGapX);
  w.mediaGapY = P::I(j, "mediaGapY", w.mediaGapY);
  w.mediaPadT = P::I(j, "mediaPadT", w.mediaPadT);
  w.mediaPadX = P::I(j, "mediaPadX", w.mediaPadX);
  w.mediaNameFs = P::I(j, "mediaNameFs", w.mediaNameFs);
  w.echoQuality = P::I(j, "echoQuality", w.echoQuality);
  w.echoMaxFps = P::I(j, "echoMaxFps", w.echoMaxFps);
  w.echoMaxW = P::I(j, "echoMaxW", w.echoMaxW);
  w.echoMonitor = P::I(j, "echoMonitor", w.echoMonitor);
  w.echoInteract = P::B(j, "echoInteract", w.echoInteract);
  w.clockFormat = P::S(j, "clockFormat", w.clockFormat);
  w.dateFormat = P::S(j, "dateFormat", w.dateFormat);
  w.countdownSec = P::I(j, "countdownSec", w.countdownSec);
  w.countdownFmt = P::S(j, "countdownFmt", w.countdownFmt);
  if (w.countdownSec < 1) w.countdownSec = 1;
  if (w.countdownSec > 86400) w.countdownSec = 86400;
  if (w.countdownFmt != "sec") w.countdownFmt = "mmss";
  w.varName = P::S(j, "varName", w.varName);
  return w;
}
