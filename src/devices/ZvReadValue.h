// Reads values out of device replies and fills the "{value}", "{v}" and "{time}" placeholders.
#pragma once

#include <string>
#include <string_view>

struct ZvReadResult {
  std::string text;  // display text
  bool hasVal = false;
  float val = 0;  // control value when a number is wanted and was found
  bool hasSpan = false;
  float span = 0;
};

struct ZvNumberFound {
  bool found = false;
  double value = 0;
};

struct ZvTextFound {
  bool found = false;
  std::string text;
};

// Inputs of one read: the binding's read settings and the control's range.
struct ZvReadSpec {
  bool hexConv = false;
  std::string readKey, readSpanKey, readRegex;
  double readMin = 0, readMax = 0;
  bool invert = false, readInt = false, wantNumber = false;
  double ctlMin = 0, ctlMax = 100;
};

class ZvReadValue {
 public:
  // The whole evaluation of one reply for one widget; pure.
  static ZvReadResult ResolveReadValue(std::string_view text, std::string_view raw, const ZvReadSpec& how);

  static std::string ParseReadValue(bool hexConv, std::string_view text, std::string_view raw);
  static ZvNumberFound ParseReadNumber(std::string_view text, std::string_view raw, bool hexConv,
                                       std::string_view readKey, std::string_view readRegex);
  // ParseReadNumber on a display text that ParseReadValue already gave.
  static ZvNumberFound NumberInDisplay(std::string_view display, std::string_view readKey, std::string_view readRegex);
  static ZvNumberFound ParseByTemplateOnly(std::string_view s, std::string_view key);
  static ZvTextFound ParseTextByTemplateOnly(std::string_view s, std::string_view key);
  static ZvNumberFound ExtractFirstNumber(std::string_view s);
  static ZvNumberFound IsWholeNumber(std::string_view t);
  static bool IsNonFiniteToken(std::string_view t);
  static size_t FieldEnd(std::string_view s, size_t from);
  static float MapReadValue(double v, double readMin, double readMax, double ctlMin, double ctlMax, bool invert);

  static std::string SubstValue(std::string_view text, std::string_view value);
  static bool ValueToPercent(std::string_view value, double ctlMin, double ctlMax, std::string* percentText);
};
