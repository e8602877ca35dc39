// Font diagnostics: em-scale and metrics log lines, mapping dumps and the text of fonts.txt.
#include <algorithm>
#include <cmath>

#include "model/ZvLog.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/detail/ZvFontState.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Files.h"

using namespace zvfont;

namespace {

// Turns the font service's answers into log lines and report text. The two once-only loggers share
// the set State().logged, where em-scale ids carry an "em " prefix and metrics ids do not. Each
// new em-scale line is also kept in State().emLines, and DebugReport ends with the lines gathered
// by then. StartupDiagnostics logs the mappings and hands the finished report to the background
// writer.
std::string FontName(const ZvFontFace* font) { return font ? font->Name() : std::string("null"); }

}  // namespace

const std::vector<std::string>& ZvFont::EmLines() { return State().emLines; }

void ZvFont::LogEmScaleOnce(const std::string& key, const ZvFontFace* font) {
  FontState& s = State();
  // The font's name is part of the id, so a key that later resolves to another font gets a new
  // line. A null font counts as "null" and is logged with size 0.
  const std::string id = key + "#" + FontName(font);
  // Every label asks; a set keeps the check from walking the lines written so far.
  if (!s.logged.insert("em " + id).second) return;
  std::string line = ZvLog::Format("{0} font={1} fontSize={2} lineHeight={3} ⇒ ×{4:0.####}", id, FontName(font),
                                   font ? font->Size() : 0, font ? font->LineHeight() : 0.0f, EmScale(font));
  s.emLines.push_back(line);
  ZvLog::I("字号度量对齐 {0}", line);
}

void ZvFont::LogMetricsOnce(const std::string& key, ZvFontFace* font, std::string_view text, float fontSize,
                            float bias) {
  if (!font) return;
  // Sizes share an id by whole pixel: 13.2 and 13.9 both end in "@13" and log once. The clamp
  // comes before the cast because converting an out-of-range double to int64_t is undefined.
  const double whole = std::isfinite(fontSize) ? std::clamp(std::trunc(double(fontSize)), -1e9, 1e9) : 0.0;
  const std::string once = key + "#" + font->Name() + "@" + std::to_string(int64_t(whole));
  if (!State().logged.insert(once).second) return;
  const double rounded = std::isfinite(fontSize) ? ZvRound::Nearest(fontSize) : 0.0;
  // The ink is measured at the rounded size, so 13.9 is keyed as 13 but measured at 14. The lower
  // bound is 8 and the upper bound keeps the int cast in range.
  const int px = std::max(int(std::clamp(rounded, 0.0, 100000.0)), 8);
  ZvLog::I("字体度量 {0}: {1} {2}px 行高{3:0.0} 升{4:0.0} 墨迹中心{5:0.0} | 下移{6:0.00}px",
           key.empty() ? std::string("(默认)") : key, font->Name(), px, font->LineHeight(), font->Ascent(),
           InkCenterAbove(font, text, px, ZvFontStyle::Normal), bias);
}

std::string ZvFont::DumpMapping(const std::string& tag, const std::vector<std::string>& osNames) {
  std::string joined;
  for (const auto& fam : Families) {
    if (!joined.empty()) joined += ' ';
    // A key without a match in osNames still gets an entry, with the placeholder for the platform
    // alias.
    joined += fam.key + "→" + PickFromList(fam.key, osNames).value_or("（用平台别名）");
  }
  std::string text = "字体映射[" + tag + "]: " + joined;
  ZvLog::I("{0}", text);
  return text;
}

std::string ZvFont::DebugReport() {
  const auto& os = OsFonts();
  std::string out = "平台: " + Facts().PlatformKind() + "  移动端: " + (IsMobile() ? "True" : "False") + "\n";
  out += "设备字体 " + std::to_string(os.size()) + " 个:\n  ";
  for (size_t i = 0; i < os.size(); ++i) {
    if (i > 0) out += ", ";
    out += os[i];
    if ((i + 1) % 8 == 0) out += "\n  ";
  }
  out += "\n\n";
  out += DumpMapping("本机", os) + "\n\n";
  out += "每个字体 key 的实际解析结果:\n";
  for (const auto& fam : Families) {
    ZvFontRef font = Of(fam.key);
    std::string name = !font ? std::string("null") : font->Name().empty() ? std::string("(匿名)") : font->Name();
    std::string key = fam.key;
    // Pads to ten bytes so that the arrows line up: a six-byte key gets four spaces, while
    // "notosanssc" already fills the column.
    if (key.size() < 10) key.append(10 - key.size(), ' ');
    out += "  " + key + " → " + name;
    // Compares the font objects, not their names, so a separate font that merely shares the name
    // is not marked as a fallback.
    if (font && font == Shared()) out += "   ← 回退共享字体（该族没生效）";
    out += "\n";
  }
  out += "\n说明: 安卓上通常只有 Noto Sans/Serif CJK（可能带 light/medium/black 字重），\n";
  out += "      所以宋/黑/楷/隶/幼圆/华文系列最多只能分成 sans / serif / 字重变体这几类 —— \n";
  out += "      这是**系统里没有这些字体**，不是程序没生效；\n";
  out += "      标着“回退共享字体”的行，表示该 key 的候选字体一个也没能建出来，只好用共享字体显示。\n";
  const auto& em = State().emLines;
  // The heading and explanation are left out while no em-scale line has been logged.
  if (!em.empty()) {
    out += "\n字号度量对齐（面板字号 = 设计字号 × 系数，系数 = upm/(asc−desc)）：\n";
    out += "  编辑器的字号相当于行高，面板的字号是 em，乘上这个系数后两边的字看起来一样大。\n";
    for (const auto& line : em) out += "  " + line + "\n";
  }
  return out;
}

void ZvFont::StartupDiagnostics(const std::string& dataDir) {
  DumpMapping("本机", OsFonts());
  // Fixed sample lists go through the same matching, so the log shows their mappings whatever
  // fonts this machine has.
  DumpMapping("AOSP样例", {"Droid Sans", "Droid Sans Mono", "Droid Serif", "Noto Sans CJK SC", "Noto Serif CJK SC",
                           "Roboto", "Cutive Mono", "sans-serif", "serif", "monospace"});
  DumpMapping("MIUI样例", {"MiSans", "MiSans VF", "Noto Sans CJK SC", "Noto Serif CJK SC", "Roboto",
                           "Droid Sans Fallback", "sans-serif", "serif", "monospace"});
  const std::string dir = dataDir.empty() ? std::string(".") : dataDir;
  const std::string path = platform::JoinPath(dir, "fonts.txt");
  // The writer creates the folder; start-up goes on without waiting for the disk.
  platform::BackgroundWriter::Shared().Write(path, DebugReport(), [path](bool ok, const std::string& err) {
    // Works on a copy of path, since the callback may run after the local one is gone.
    if (ok)
      ZvLog::I("字体诊断已写入 {0}", path);
    else
      ZvLog::W("写 fonts.txt 失败: {0}", err);
  });
}
