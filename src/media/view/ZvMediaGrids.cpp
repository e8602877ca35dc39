// Media grids: layout, cells, the hint, thumbnail addresses and the query notices of the host.
#include "media/view/ZvMediaGrids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/view/ZvCellTap.h"
#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvThumbMarks.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"

using platform::UiImage;
using platform::UiObject;
using platform::UiText;
using platform::Vec2;

namespace {

constexpr platform::Color kHintColor(0.478f, 0.529f, 0.592f, 1);

// A setting of 0 or less means its default.
float Or(int v, float fallback) { return v > 0 ? float(v) : fallback; }

// The name size: at least 11, and a size that is no number counts as the default 18.
float NameSize(const ZvWidget& g) { return std::max(ZvFinite(g.fontSize, 18.f), 11.f); }

UiImage* SlicedImage(UiObject& o, std::shared_ptr<platform::Sprite> sprite, const platform::Color& color) {
  auto* img = o.AddComponent<UiImage>();
  img->SetSprite(std::move(sprite));
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(color);
  return img;
}

}  // namespace

ZvMediaGridLayout ZvMediaGridLayout::Of(const ZvWidget& g, size_t n) {
  ZvMediaGridLayout l;
  l.lh = 1.75f * NameSize(g);
  l.W = std::max(g.w - (g.mediaPadX > 0 ? 2.f * float(g.mediaPadX) : 16.f), 8.f);
  l.cw = Or(g.mediaCellW, 176);
  l.gx = Or(g.mediaGapX, 10);
  l.gy = Or(g.mediaGapY, 10);
  l.cols = std::max(1, int(std::floor((l.W + l.gx) / (l.cw + l.gx))));
  l.ch = std::max(g.mediaCellH > 0 ? float(g.mediaCellH) : l.lh + 0.6f * l.cw + 4, l.lh + 24);
  l.rows = int((n + size_t(l.cols) - 1) / size_t(l.cols));
  l.contentH = l.rows > 0 ? l.ch * float(l.rows) + l.gy * float(l.rows - 1) : 0;
  l.thumbH = std::max(l.ch - l.lh - 4, 8.f);
  l.left = std::max(0.f, (l.W - (l.cw * float(l.cols) + l.gx * float(l.cols - 1))) / 2);
  return l;
}

Vec2 ZvMediaGridLayout::CellPos(size_t i) const {
  const size_t c = size_t(cols);
  return Vec2(left + (cw + gx) * float(i % c), -(ch + gy) * float(i / c));
}

void ZvMediaGrids::BuildMediaGrid(WidgetUI& ui) {
  UiObject* go = ui.go.Get();
  if (!go || !ui.def) return;
  const ZvWidget& w = *ui.def;
  const float padX = Or(w.mediaPadX, 8), padT = Or(w.mediaPadT, 8);
  const float fx = padX / std::max(w.w, 1.f), fy = padT / std::max(w.h, 1.f);

  // Insets as fractions of the design size, so that they scale with the widget.
  UiObject* grid = go->AddChild("MediaGrid");
  grid->SetAnchors(Vec2(fx, fy), Vec2(1 - fx, 1 - fy));
  grid->SetOffsetMin(Vec2(0, 0));
  grid->SetOffsetMax(Vec2(0, 0));
  grid->AddComponent<platform::UiRectMask>();
  auto* scroll = grid->AddComponent<platform::UiScrollView>();
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);
  scroll->SetMovement(platform::UiScrollView::Movement::Clamped);
  scroll->SetInertia(false);
  scroll->SetScrollSensitivity(30);

  UiObject* content = grid->AddChild("Content");
  content->SetAnchors(Vec2(0, 1), Vec2(1, 1));
  content->SetPivot(Vec2(0.5f, 1));
  content->SetSizeDelta(Vec2(0, 0));
  content->SetAnchoredPosition(Vec2(0, 0));
  scroll->SetContent(content);

  _mediaGrids[w.id] = MediaGridView{ui.def, content};
  FillMediaGrid(w.id);
}

void ZvMediaGrids::FillMediaGrid(const std::string& gid) {
  auto it = _mediaGrids.find(gid);
  if (it == _mediaGrids.end()) return;
  const std::shared_ptr<const ZvWidget> group = it->second.group;
  UiObject* content = it->second.content.Get();
  if (!group || !content) return;  // a closed popup's grid
  const ZvWidget& g = *group;
  for (int i = content->ChildCount() - 1; i >= 0; --i) content->Child(i)->Destroy();

  const float f = NameSize(g);
  ZvWidgetFactory* factory = _p.Factory();
  ZvPanelHost* host = factory ? &factory->Host() : nullptr;
  const std::shared_ptr<const std::vector<std::string>> names = host ? host->MediaOf(gid) : nullptr;
  if (!names || names->empty()) {
    content->SetSizeDelta(Vec2(content->SizeDelta().x, 0));
    MakeGridText(*content, g, kHint, f, kHintColor, platform::TextAnchor::MiddleCenter, std::max(48.f, 3.5f * f),
                 Vec2(0, 0), false);
    return;
  }

  size_t n = names->size();
  if (n > kMaxCells) {
    ZvLog::W("媒体列表：{0} 有 {1} 个媒体，只显示前 {2} 个", gid, n, kMaxCells);
    n = kMaxCells;
  }
  const ZvMediaGridLayout l = ZvMediaGridLayout::Of(g, n);
  content->SetSizeDelta(Vec2(content->SizeDelta().x, l.contentH));

  const ZvWidgetFactory::Handle fh = factory->Self();
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = (*names)[i];
    UiObject* cell = content->AddChild("Cell" + std::to_string(i));
    cell->SetAnchors(Vec2(0, 1), Vec2(0, 1));
    cell->SetPivot(Vec2(0, 1));
    cell->SetSizeDelta(Vec2(l.cw, l.ch));
    cell->SetAnchoredPosition(l.CellPos(i));
    UiImage* bg = SlicedImage(*cell, ZvRound::Fill(6), ZvCellTap::kBgIdle);

    UiObject* thumbObj = cell->AddChild("Thumb");
    thumbObj->SetAnchors(Vec2(0, 1), Vec2(1, 1));
    thumbObj->SetPivot(Vec2(0.5f, 1));
    thumbObj->SetSizeDelta(Vec2(0, l.thumbH));
    thumbObj->SetAnchoredPosition(Vec2(0, 0));
    auto* thumb = thumbObj->AddComponent<platform::UiRawImage>();
    thumb->SetRaycastTarget(false);
    thumb->SetColor(platform::Color(1, 1, 1, 0));  // invisible until its picture arrives

    UiObject* borderObj = cell->AddChild("Border");
    borderObj->Stretch();
    UiImage* border = SlicedImage(*borderObj, ZvRound::Ring(6, 1.5f), ZvCellTap::kBdIdle);
    border->SetRaycastTarget(false);

    UiText* text = MakeGridText(*cell, g, Ellipsis(name, kNameUnits), f, ZvCellTap::kNameIdle,
                                platform::TextAnchor::MiddleCenter, l.lh, Vec2(0, 0), true);

    auto* tap = cell->AddComponent<ZvCellTap>();
    tap->bg = bg;
    tap->border = border;
    tap->name = text;
    tap->onClick = [fh, gid, name] {
      if (ZvWidgetFactory* fac = fh.Get()) fac->Host().SendMedia(gid, name);
    };

    const std::string url = ThumbUrlOf(gid, name);
    if (!url.empty()) _p.Thumbs().LoadThumb(url, thumb);
  }
}

void ZvMediaGrids::OnMediaQuery(const std::string& targetId, bool manual) {
  const ZvProject* project = _p.Project();
  const ZvTarget* t = project ? project->FindTarget(targetId) : nullptr;
  if (!t || t->ip.empty()) return;
  const std::string prefix = "http://" + t->ip + ":";
  if (manual)
    _p.ThumbMarks().InvalidateThumbs(prefix);
  else
    _p.ThumbMarks().ClearFailedThumbs(prefix);
}

void ZvMediaGrids::OnMediaList(const std::string& gid) {
  if (!gid.empty() && Has(gid)) FillMediaGrid(gid);
}

std::string ZvMediaGrids::ThumbUrlOf(const std::string& gid, const std::string& mediaName) const {
  const ZvProject* project = _p.Project();
  auto it = _mediaGrids.find(gid);
  if (!project || it == _mediaGrids.end() || !it->second.group) return {};
  const ZvWidget& g = *it->second.group;
  if (g.suiteTargetId.empty()) return {};
  const ZvTarget* t = project->FindTarget(g.suiteTargetId);
  if (!t || t->ip.empty()) return {};
  const int port = g.thumbPort > 0 ? g.thumbPort : kDefaultThumbPort;
  return "http://" + t->ip + ":" + std::to_string(port) + "/zthumbnail/media/" + EscapeDataString(mediaName) + ".jpg";
}

std::string ZvMediaGrids::Ellipsis(const std::string& s, size_t max) {
  if (s.empty() || platform::Utf16Length(s) <= max) return s;
  const std::u16string units = platform::ToUtf16(s);
  size_t keep = max;
  if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
  return platform::FromUtf16(std::u16string_view(units).substr(0, keep)) + "…";
}

std::string ZvMediaGrids::EscapeDataString(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '_' || b == '.' || b == '~';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

UiText* ZvMediaGrids::MakeGridText(UiObject& parent, const ZvWidget& proto, const std::string& s, float fontSize,
                                   const platform::Color& col, platform::TextAnchor anchor, float h, Vec2 pos,
                                   bool atBottom) {
  UiObject* o = parent.AddChild("Text");
  const float edge = atBottom ? 0.f : 1.f;
  o->SetAnchors(Vec2(0, edge), Vec2(1, edge));
  o->SetPivot(Vec2(0.5f, edge));
  o->SetSizeDelta(Vec2(0, h));
  o->SetAnchoredPosition(pos);
  auto* t = o->AddComponent<UiText>();
  t->SetText(s);
  t->SetColor(col);
  t->SetAlignment(anchor);
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetRaycastTarget(false);
  // Absurd sizes from a project never ask for huge glyphs.
  const float size = ZvWidgetFactory::DesignFontPx(fontSize);
  t->SetPixelSize(std::max(float(ZvRound::Nearest(size)), 10.f));
  const ZvFontRef font = ZvFont::Apply(t, proto.font, proto.bold, proto.italic);
  t->SetPixelSize(float(ZvFont::PadSize(font.get(), size)));
  const float bias = ZvFont::VCenterBias(font.get(), s, size, static_cast<ZvFontStyle>(t->Style()));
  // The toolkit's y points up: lowering the box moves both offsets down.
  if (std::fabs(bias) > 0.01f) {
    o->SetOffsetMin(o->OffsetMin() - Vec2(0, bias));
    o->SetOffsetMax(o->OffsetMax() - Vec2(0, bias));
  }
  return t;
}
