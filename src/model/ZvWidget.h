// One widget of a page with its state binding to a device.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ZvAction.h"
#include "model/ZvJson.h"
#include "model/ZvWidgetType.h"

// How a widget shows a device's state (read from the widget's "bind" object).
struct ZvStateBind {
  bool enable = false;                 // "enable"
  std::string sourceTargetId;          // "source"
  std::string matchMode = "contains";  // "mode"
  std::string matchValue;              // "value"
  std::string onTrueFill;              // "onTrue"."fill"
  std::string onTrueText;              // "onTrue"."text"
  std::string onTrueImage;             // "onTrue"."image"
  std::string onTrueTextColor;         // "onTrue"."textColor"
  std::string onFalseFill;             // "onFalse"."fill"
  std::string onFalseText;             // "onFalse"."text"
  std::string onFalseImage;            // "onFalse"."image"
  std::string onFalseTextColor;        // "onFalse"."textColor"
  std::string sourceKind = "poll";     // "kind" (empty reads as "poll")
  int pollMs = 2000;                   // "pollMs"
  std::string pollCmd;                 // "pollCmd"
  bool pollCmdHex = false;             // "pollHex"
  std::string pingHost;                // "pingHost"
  int pingMs = 2000;                   // "pingMs"
  int pingTimeoutMs = 800;             // "pingTimeoutMs"
  std::string pjIp;                    // "pjIp"
  std::string pjPwd;                   // "pjPwd"
  int pjMs = 2000;                     // "pjMs"
  std::string mode = "state";          // "use": "state" or "read" (empty reads as "state")
  bool readHexConv = false;            // "readHex"
  std::string readNoReplyColor;        // "readNoColor"
  std::string readKey;                 // "readKey"
  std::string readSpanKey;             // "readSpan"
  std::string readRegex;               // "readRegex" (moved into readKey by the page reader)
  float readMin = 0;                   // "readMin"
  float readMax = 0;                   // "readMax"
  bool readInvert = false;             // "readInvert"
  bool readInt = false;                // "readInt"
  bool operator==(const ZvStateBind&) const = default;
};

// Actions per event name, in the member order of the widget's "actions" object.
using ZvActionMap = std::vector<std::pair<std::string, std::vector<ZvAction>>>;

struct ZvWidget {
  std::string id;                            // "id"
  ZvWidgetType type = ZvWidgetType::Button;  // parsed from typeText
  std::string typeText = "button";           // "type" as written ("frame" reads as "group")
  std::string name;                          // "name"
  float x = 0;                               // "x"
  float y = 0;                               // "y"
  float w = 200;                             // "w"
  float h = 64;                              // "h"
  int z = 0;                                 // "z"
  bool visible = true;                       // "visible"
  bool noInput = false;                      // "noInput"
  int coolMs = 0;                            // "cool"
  std::string vidAsset;                      // "vid"
  bool vidLoop = true;                       // "vidloop"
  std::string vxIp;                          // "vxIp"
  std::string vxTarget;                      // "vxTarget"
  std::string vxUser;                        // "vxU"
  std::string vxPass;                        // "vxP"
  int vxWin = 1;                             // "vxW"
  int vxPort = 8080;                         // "vxPort"
  std::string vxKind = "default";            // "vxK" (empty reads as "default")
  std::string vxGroup;                       // "vxG"
  std::string vxOwner;                       // "vxOw", else taken from the first vxctl/vxseek action
  std::string qzIp;                          // "qzIp"
  std::string qzTarget;                      // "qzTarget"
  int qzPort = 8080;                         // "qzPort"
  std::string qzKind = "standby";            // "qzK" (empty reads as "standby")
  std::string qzGroup;                       // "qzG"
  // From "style":
  std::string fill = "#232C38";
  std::string fillActive;
  std::string borderColor = "#39465A";
  float borderWidth = 0;
  float radius = 8;
  float opacity = 1;
  std::string image;
  std::string imageActive;
  std::string imageFit = "fill";
  float imageTint = 1;
  bool clickAnim = true;
  bool valueLabel = true;
  float clickScale = 0.92f;
  int clickMs = 120;  // cut toward zero; negative, NaN, infinite give 0
  std::string sound;
  float soundVolume = 1;
  std::string fx;
  float fxSpeed = 1;
  float fxAmount = 1;
  std::string text;  // letter spacing ("sp") is baked in
  std::string textColor = "#E8EEF6";
  float fontSize = 18;
  std::string font;
  bool italic = false;
  bool bold = false;
  int align = 1;
  int valign = 1;
  float padding = 8;
  std::string onColor = "#31C48D";
  std::string offColor = "#39465A";
  std::string onImage;                                       // "onImage"
  std::string offImage;                                      // "offImage"
  std::vector<std::pair<std::string, std::string>> options;  // (text, value)
  float minValue = 0;                                        // "min"
  float maxValue = 100;                                      // "max"
  float initValue = 0;
  std::string valueSuffix;
  // From the widget object:
  ZvActionMap actions;  // "actions"
  ZvStateBind bind;     // "bind"; always present
  // From "poll" (older poll settings):
  bool pollEnable = false;   // "on"
  int pollMs = 2000;         // "ms"; also the freeze time after a local event
  std::string pollCmd;       // "cmd"
  bool pollCmdHex = false;   // "hex"
  std::string echoClientId;  // "echoClient" (the one field written after loading)
  std::string kbdEchoId;     // "echoWidget"
  std::string parentId;      // "parent"
  std::string tabId;         // "tab"
  bool tabVertical = false;
  bool tabBox = false;
  std::string tabFor;
  float tabItemW = 0;
  bool tabScroll = true;
  bool scrollLine = true;
  std::string tabLineCol;
  float tabLineW = 0;
  std::string boxLineCol;
  float boxLineW = 0;
  float contentH = 0;  // "ch"
  std::string contentDir;
  float padT = 0;
  float padR = 0;
  float padB = 0;
  float padL = 0;
  std::string tabSelBg;
  std::string suiteTargetId;  // "suite"
  bool mediaGrid = false;
  int thumbPort = 1368;
  int mediaCellW = 0;
  int mediaCellH = 0;
  int mediaGapX = 0;
  int mediaGapY = 0;
  int mediaPadT = 0;
  int mediaPadX = 0;
  int mediaNameFs = 0;
  int echoQuality = 60;
  int echoMaxFps = 30;
  int echoMaxW = 1920;
  int echoMonitor = 0;
  bool echoInteract = true;
  std::string clockFormat = "%H:%M:%S";
  std::string dateFormat = "%Y-%m-%d";
  int countdownSec = 60;              // clamped to 1..86400
  std::string countdownFmt = "mmss";  // "sec" or "mmss"
  std::string varName;                // the slider a value label belongs to

  // Sets the type text and the type parsed from it.
  void SetType(std::string text) {
    typeText = std::move(text);
    type = ZvWidgetTypeOf(typeText);
  }
  // The type is "qzora".
  bool IsQz() const { return type == ZvWidgetType::Qzora; }
  // The command a Qzora server takes for a playback command word; empty: the word has none.
  static std::string QzCmd(std::string_view word);

  // The actions of one event; an empty list when the event has none.
  const std::vector<ZvAction>& ActionsOf(std::string_view event) const;

  // Reads one widget object with its fix-ups. Throws ZvReadFault when the element is not an
  // object, on a bad action element or value, and on an integer outside 32 bits.
  static ZvWidget FromJObject(const Json& o);
  // The same into a record that holds every default (the page reader builds its list in place).
  static void ReadInto(const Json& o, ZvWidget& w);
  bool operator==(const ZvWidget&) const = default;
};
