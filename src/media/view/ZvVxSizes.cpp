// The size rules of a media-player library panel.
#include "media/view/ZvVxSizes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/ZvWidget.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/text/Utf8.h"

namespace {

constexpr float kMaxDim = 1.0e6f;

float Dim(float v) { return std::clamp(ZvFinite(v), 0.f, kMaxDim); }
int Nearest(float v) { return static_cast<int>(ZvRound::Nearest(v)); }

}  // namespace

float ZvVxSizes::Fs(const ZvWidget& w) { return ZvWidgetFactory::DesignFontPx(w.fontSize); }
float ZvVxSizes::W(const ZvWidget& w) { return Dim(w.w); }
float ZvVxSizes::H(const ZvWidget& w) { return Dim(w.h); }

float ZvVxSizes::VxWinBtnH(const ZvWidget& w) {
  return std::max(std::max(0.68f * Fs(w), 9.f) * 1.9f, std::min(0.35f * H(w), 40.f));
}

float ZvVxSizes::VxWinBtnW(const ZvWidget& w) {
  return std::max(std::min(0.25f * W(w), 132.f), VxTextW("W1", std::max(0.68f * Fs(w), 9.f)) + 18);
}

float ZvVxSizes::VxTabH(const ZvWidget& w) {
  return std::min(std::max(std::max(0.74f * Fs(w), 10.f) * 2, 40.f), 0.35f * H(w));
}

float ZvVxSizes::VxGrpH(const ZvWidget& w) { return std::max(std::max(0.66f * Fs(w), 9.f) * 1.9f, 22.f); }

float ZvVxSizes::VxKindBarH(const ZvWidget& w) { return VxTabH(w) + 6 + VxGrpH(w) + 2; }

float ZvVxSizes::VxRightGutter(const ZvWidget& w) {
  const float g = VxWinBtnW(w) + 10;
  const float pads = w.mediaPadX <= 0 ? 16.f : 2.f * float(w.mediaPadX);
  return W(w) - (pads + g) < 90 ? 0.f : g;
}

float ZvVxSizes::VxTextW(std::string_view s, float fs) {
  float width = 0;
  for (char16_t u : platform::ToUtf16(s)) width += (u == u' ' ? 0.3f : u < 128 ? 0.55f : 1.f) * fs;
  return width;
}

int ZvVxSizes::FsBtn(const ZvWidget& w) { return Nearest(std::max(0.68f * Fs(w), 9.f)); }
int ZvVxSizes::FsWin(const ZvWidget& w) { return Nearest(std::max(0.7f * Fs(w), 11.f)); }
int ZvVxSizes::FsTab(const ZvWidget& w) { return Nearest(std::max(0.74f * Fs(w), 10.f)); }
int ZvVxSizes::FsGrp(const ZvWidget& w) { return Nearest(std::max(0.66f * Fs(w), 9.f)); }

float ZvVxSizes::PadX(const ZvWidget& w) { return w.mediaPadX < 1 ? 8.f : float(w.mediaPadX); }
float ZvVxSizes::PadT(const ZvWidget& w) { return w.mediaPadT < 1 ? 8.f : float(w.mediaPadT); }
