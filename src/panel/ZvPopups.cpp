// Popup layers: the overlay rectangle, its shown part and dims, background, border and widgets.
#include "panel/ZvPopups.h"

#include <algorithm>

#include "model/ZvLog.h"
#include "model/ZvPage.h"
#include "model/ZvProject.h"
#include "panel/ZvPages.h"
#include "panel/detail/ZvPlace.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvRoundMask.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/gfx/Sprite.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"

namespace {
// Builds, stacks and closes the popup layers over the page on screen. OpenPopup checks the
// request, then BuildPopupLayer adds a root under the page root and fills it from back to front:
// dims, input blocker, background, border, widgets. The finished layer joins the end of _popups,
// whose last entry is the top popup. ShownRect and DimRects work out in design coordinates which
// areas are darkened. ClosePopup takes the top layer apart, and both a press on a dim and
// ClearPopups go through it.
constexpr float kRoundEps = 0.01f;
// A colour with this alpha or less counts as not shown, so the dim is not cut out or matched to
// it.
constexpr float kColourShowsAlpha = 0.03f;
const platform::Color kBorderFallback{0.22f, 0.27f, 0.35f, 1};
}  // namespace

ZvIRect ZvPopups::PopupRect(const ZvPage& pg, int dw, int dh) {
  return {pg.PageX(dw), pg.PageY(dh), pg.PageW(dw), pg.PageH(dh)};
}

// Gives the part of the popup that its background covers, or nothing when no background shows. A
// contained picture keeps its aspect and is centred: 1600 x 900 in a popup of 800 x 600 at 0,0 is
// limited by width, giving height 450 at y 75. A 300 x 600 picture there is limited by height,
// giving width 300 at x 250.
std::optional<ZvIRect> ZvPopups::ShownRect(const ZvIRect& p, bool picture, int tw, int th, bool contain,
                                           bool colourShows) {
  if (picture) {
    if (!contain) return p;
    const float a = float(tw) / float(std::max(th, 1));
    if (a > float(p.w) / float(std::max(p.h, 1))) {
      const int r = int(ZvRound::Nearest(double(float(p.w) / a)));
      return ZvIRect{p.x, p.y + (p.h - r) / 2, p.w, r};
    }
    const int u = int(ZvRound::Nearest(double(a * float(p.h))));
    return ZvIRect{p.x + (p.w - u) / 2, p.y, u, p.h};
  }
  if (colourShows) return p;
  return std::nullopt;
}

// Splits the area d around the shown part v into at most four strips that do not overlap, so no
// spot is darkened twice. With d 1920 x 1200 at 0,0 and v 800 x 600 at 400,300, the strips are
// 1920 x 300 above and below, then 400 x 600 on the left and 720 x 600 on the right.
std::vector<ZvIRect> ZvPopups::DimRects(const ZvIRect& d, const std::optional<ZvIRect>& v, const ZvIRect& p) {
  if (!v || *v == p) return {d};
  const int top = std::max(d.y, v->y);
  const int bottom = std::min(v->y + v->h, d.y + d.h);
  const int left = std::max(d.x, v->x);
  const int right = std::min(v->x + v->w, d.x + d.w);
  // No overlap, or an empty v such as a contained picture of unknown size gives, so there is
  // nothing to cut out.
  if (bottom <= top || right <= left) return {d};
  std::vector<ZvIRect> dims;
  if (d.y < v->y) dims.push_back({d.x, d.y, d.w, top - d.y});
  if (v->y + v->h < d.y + d.h) dims.push_back({d.x, bottom, d.w, d.y + d.h - bottom});
  if (d.x < v->x) dims.push_back({d.x, top, left - d.x, bottom - top});
  if (v->x + v->w < d.x + d.w) dims.push_back({right, top, d.x + d.w - right, bottom - top});
  return dims;
}

bool ZvPopups::IsPopupOpen(const std::string& pageId) const {
  return std::any_of(_popups.begin(), _popups.end(), [&](const PopupLayer& l) { return l.pageId == pageId; });
}

void ZvPopups::OpenPopup(const std::string& pageId) {
  const ZvProject* proj = _state.Project();
  if (!proj || !_pages.PageRoot()) return;
  const ZvPage* pg = proj->PageById(pageId);
  // Refusing a page that is already open keeps one layer per page id, which the dim's press
  // handler relies on to recognise its own layer.
  if (!pg || !pg->isOverlay || IsPopupOpen(pageId)) return;
  if (int(_popups.size()) >= kMaxPopups) {
    ZvLog::W("弹窗层数已到上限（{0}）", kMaxPopups);
    return;
  }
  BuildPopupLayer(*pg);
  ZvLog::I("打开子页面（弹窗）{0}", pg->name);
  // The host hears of the popup after its layer is on the stack, so IsPopupOpen is already true
  // during both calls.
  _host.NotePopupOpened(pg->id);
  _host.RunPageEnter(*pg);
}

void ZvPopups::BuildPopupLayer(const ZvPage& pg) {
  platform::UiObject* pageRoot = _pages.PageRoot();
  const ZvProject* proj = _state.Project();
  if (!pageRoot || !proj) return;
  const int dw = _state.DesignW(), dh = _state.DesignH();
  const ZvIRect p = PopupRect(pg, dw, dh);
  // The first popup dims the whole design area; a further one dims only the rectangle of the popup
  // below it.
  ZvIRect d{0, 0, dw, dh};
  if (!_popups.empty())
    if (const ZvPage* below = proj->PageById(_popups.back().pageId)) d = PopupRect(*below, dw, dh);

  PopupLayer layer;
  layer.pageId = pg.id;
  platform::UiObject* root = pageRoot->AddChild("Popup_" + pg.id);
  root->Stretch();
  root->SetAsLastSibling();
  layer.root = root;

  std::shared_ptr<platform::Sprite> picture;
  if (pg.bgOpacity >= 1 && pg.bgType == "image") picture = _widgets.SpriteOf(pg.bgImage);
  const platform::Color colour = ZvColor::Parse(pg.bgColor, ZvColor::FallbackPage);
  int tw = 0, th = 0;
  if (picture && picture->GetTexture()) {
    tw = picture->GetTexture()->Width();
    th = picture->GetTexture()->Height();
  }
  const bool colourShows = pg.bgOpacity >= 1 && pg.bgType == "color" && colour.a > kColourShowsAlpha;
  const std::optional<ZvIRect> v = ShownRect(p, picture != nullptr, tw, th, pg.bgFit == "contain", colourShows);

  const float dimAlpha = std::clamp(pg.overlayDim / 100.0f, 0.0f, 1.0f);
  for (const ZvIRect& r : DimRects(d, v, p))
    MakeDim(root, r.x, r.y, r.w, r.h, {0, 0, 0, dimAlpha}, !pg.passThrough, &pg);
  // Clear but hit-taking, and laid over the dims: a press inside the popup neither closes it nor
  // reaches the page, even when passThrough lets presses through the dims.
  MakeDim(root, p.x, p.y, p.w, p.h, platform::Color::Clear(), true, nullptr);  // the input blocker

  platform::UiObject* content = root->AddChild("Content");
  zvpage::SetRect(content, float(p.x), float(p.y), float(p.w), float(p.h), dw, dh);
  // At most half the shorter side: a radius of 200 on a 400 x 300 popup becomes 150.
  const float radius = std::clamp(pg.radius, 0.0f, std::max(std::min(p.w, p.h) / 2.0f, 0.0f));

  platform::UiObject* bgParent = content;
  // A picture needs a mask to get round corners; a plain colour uses a rounded sprite instead.
  if (radius > kRoundEps && picture) {
    platform::UiObject* clip = content->AddChild("BgClip");
    clip->Stretch();
    auto* shape = clip->AddComponent<ZvRoundMask>();
    shape->SetRadius(radius);
    shape->SetRaycastTarget(false);
    clip->AddComponent<platform::UiMask>()->SetShowGraphic(false);
    bgParent = clip;
  }
  platform::UiObject* bg = bgParent->AddChild("Bg");
  bg->Stretch();
  auto* bgImg = bg->AddComponent<platform::UiImage>();
  bgImg->SetRaycastTarget(false);
  const float a = std::clamp(pg.bgOpacity, 0, 100) / 100.0f;
  if (picture) {
    bgImg->SetSprite(picture);
    bgImg->SetColor({1, 1, 1, a});
  } else if (pg.bgType == "color") {
    if (radius > kRoundEps) {
      bgImg->SetSprite(ZvRound::Fill(radius));
      bgImg->SetType(platform::UiImage::Type::Sliced);
      bgImg->SetPixelsPerUnitMultiplier(1);
    }
    platform::Color c = colour;
    c.a *= a;
    bgImg->SetColor(c);
  } else {
    bgImg->SetColor(platform::Color::Clear());
  }

  if (pg.borderWidth > kRoundEps) {
    // Caps the border just short of half the shorter side: on a 100 x 60 popup a width of 40 is
    // drawn as 29.
    const float g = std::max(std::min(p.w, p.h) / 2.0f - 1, 0.5f);
    platform::UiObject* border = content->AddChild("PageBorder");
    border->Stretch();
    auto* ring = border->AddComponent<platform::UiImage>();
    ring->SetSprite(ZvRound::Ring(radius, std::min(pg.borderWidth, g)));
    ring->SetType(platform::UiImage::Type::Sliced);
    ring->SetPixelsPerUnitMultiplier(1);
    ring->SetColor(ZvColor::Parse(pg.borderColor, kBorderFallback));
    ring->SetRaycastTarget(false);
  }

  for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(pg)) {
    if (!ZvWidgetLookup::ParentVisible(proj, w)) continue;
    // Widgets are laid out against the popup's own size, not the design size.
    _widgets.BuildWidget(*content, *w, p.w, p.h);
    // Kept so that ClosePopup can remove exactly the widgets this layer built.
    layer.ids.push_back(w->id);
  }
  _popups.push_back(std::move(layer));
  _widgets.Display().RefreshAllSliderLabels();
}

void ZvPopups::MakeDim(platform::UiObject* parent, int x, int y, int w, int h, platform::Color color, bool takesHits,
                       const ZvPage* page) {
  if (!parent || w <= 0 || h <= 0) return;
  platform::UiObject* dim = parent->AddChild("Dim");
  zvpage::SetRect(dim, float(x), float(y), float(w), float(h), _state.DesignW(), _state.DesignH());
  auto* img = dim->AddComponent<platform::UiImage>();
  img->SetColor(color);
  img->SetRaycastTarget(takesHits);
  if (takesHits && page && page->closeOnDim) {
    auto* trigger = dim->AddComponent<platform::UiPointerHandler>();
    // Holds a handle and a copy of the id, not pointers to the manager or page. Only the top popup
    // answers, so a press on a lower layer's dim does nothing.
    trigger->onDown = [self = _self.Handle(), pageId = page->id](platform::UiPointerEvent&) {
      ZvPopups* p = self.Get();
      if (p && !p->_popups.empty() && p->_popups.back().pageId == pageId) p->ClosePopup();
    };
  }
}

void ZvPopups::ClosePopup() {
  if (_popups.empty()) return;
  // Taken off the stack first, so the calls below already see the popup as closed.
  PopupLayer layer = std::move(_popups.back());
  _popups.pop_back();
  // Full screen leaves while the layer's widgets are still built, so its view goes back in place.
  _echo.LeaveFullScreenOf(layer.ids);

  for (const std::string& id : layer.ids) _widgets.Table().Erase(id);
  _echo.SweepOnPopupClose(layer.ids);
  if (platform::UiObject* root = layer.root.Get()) root->Destroy();
  ZvLog::I("关闭子页面（弹窗）");
  _host.NotePopupClosed(layer.pageId);
}

void ZvPopups::ClearPopups() {
  while (!_popups.empty()) ClosePopup();
}

// Drops the records and tells the host, top popup first, without destroying roots or touching the
// widget table. The stack is emptied before the first host call.
void ZvPopups::ForgetAll() {
  std::vector<PopupLayer> layers = std::move(_popups);
  _popups.clear();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) _host.NotePopupClosed(it->pageId);
}
