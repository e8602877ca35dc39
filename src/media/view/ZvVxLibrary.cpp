// The library panel of a media player: bars, drop-down lists and the grid of file cards.
#include "media/view/ZvVxLibrary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/stream/ZvVxRequests.h"
#include "media/view/ZvMediaCat.h"
#include "media/view/ZvPressFx.h"
#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvVxBoot.h"
#include "media/view/ZvVxPanels.h"
#include "media/view/ZvVxSizes.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiButton.h"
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

using S = ZvVxSizes;

// Builds a media player's panel and turns taps on it into state changes or play requests.
// BuildVxPlayer makes the background, status line and empty scrolling grid, draws both bars and
// hands over to VxBoot. A tap on a tab, group, window or category stores the choice in the panel's
// ZvVxRt and starts a boot run; the bars and grid are then drawn anew from that state. For this
// the Build methods first destroy what they drew before. Click handlers hold a panel handle and
// the shared record, and look the state up at the time of the tap.
const ZvRgba kChosenBg(0.239f, 0.741f, 0.961f, 1), kChosenFg(0.04f, 0.06f, 0.09f, 1);
const ZvRgba kTabBg(1, 1, 1, 0.1f), kTabFg(0.67f, 0.75f, 0.82f, 1);
const ZvRgba kItemBg(1, 1, 1, 0.06f);
const ZvRgba kGroupItemFg(0.8f, 0.87f, 0.94f, 1);
const ZvRgba kCatOptionFg(0.78f, 0.85f, 0.92f, 1);
const ZvRgba kWinItemBg(1, 1, 1, 0.06f), kWinItemFg(0.72f, 0.8f, 0.88f, 1);
const ZvRgba kGroupOnBg(1, 1, 1, 0.16f), kGroupOnFg(0.8f, 0.87f, 0.94f, 1);
const ZvRgba kGroupOffBg(1, 1, 1, 0.035f), kGroupOffFg(0.46f, 0.49f, 0.53f, 1);
const ZvRgba kPlayGroupBg(0.19f, 0.67f, 0.47f, 1), kPlayGroupFg(0.92f, 1, 0.96f, 1);
const ZvRgba kWinBtnBg(0.886f, 0.541f, 0.173f, 0.95f), kWinBtnFg(0.1f, 0.07f, 0.04f, 1);
const ZvRgba kCatAllBg(1, 1, 1, 0.1f), kCatAllFg(0.78f, 0.85f, 0.92f, 1);
const ZvRgba kCatOnBg(1, 1, 1, 0.06f), kCatOnFg(0.239f, 0.741f, 0.961f, 1);
const ZvRgba kListBg(0.055f, 0.075f, 0.1f, 1);
const ZvRgba kPanelFallback(0.071f, 0.086f, 0.11f, 1);
const ZvRgba kStatusColor(0.55f, 0.78f, 1, 1);
const ZvRgba kCardBg(1, 1, 1, 0.06f), kBorder(0.239f, 0.741f, 0.961f, 1);
const ZvRgba kBadgeBg(0.04f, 0.05f, 0.07f, 0.78f), kBadgeFg(0.78f, 0.84f, 0.9f, 0.95f);
const ZvRgba kPressHl(0.239f, 0.741f, 0.961f, 0.26f);

// Every object of that name under root, hidden ones included.
void CollectNamed(UiObject& root, std::string_view name, std::vector<UiObject*>& out) {
  for (int i = 0; i < root.ChildCount(); ++i) {
    UiObject* c = root.Child(i);
    // A match is not searched any further: its children go with it when DestroyNamed destroys it.
    if (c->Name() == name)
      out.push_back(c);
    else
      CollectNamed(*c, name, out);
  }
}

// Collects first and destroys afterwards, because destroying during the walk could shift the child
// indexes it relies on.
void DestroyNamed(UiObject& root, std::string_view name) {
  std::vector<UiObject*> found;
  CollectNamed(root, name, found);
  for (UiObject* o : found) o->Destroy();
}

// Sliced drawing keeps the corners at the given radius whatever the size of the object. Pass hits
// as false for decoration lying over a button, so that the press reaches the button.
UiImage* SlicedImage(UiObject& o, float radius, const ZvRgba& color, bool hits) {
  auto* img = o.AddComponent<UiImage>();
  img->SetSprite(ZvRound::Fill(radius));
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(color);
  img->SetRaycastTarget(hits);
  return img;
}

UiText* SharedText(UiObject& o, const std::string& text, float size, const ZvRgba& color) {
  auto* t = o.AddComponent<UiText>();
  const ZvFontRef font = ZvFont::Shared();
  if (font) t->SetFamily(font->Family());
  t->SetPixelSize(float(ZvFont::PadSize(font.get(), size)));
  t->SetColor(color);
  t->SetText(text);
  // Texts lie on top of buttons and cards and must not take their presses.
  t->SetRaycastTarget(false);
  return t;
}

// Positions count from the parent's top left corner with y upwards, so a place below the edge has
// a negative y: (8, -4) is 8 in and 4 down.
void PlaceTopLeft(UiObject& o, Vec2 pos, Vec2 size) {
  o.SetAnchors(Vec2(0, 1), Vec2(0, 1));
  o.SetPivot(Vec2(0, 1));
  o.SetSizeDelta(size);
  o.SetAnchoredPosition(pos);
}

// As above from the top right corner, where a negative x moves inwards.
void PlaceTopRight(UiObject& o, Vec2 pos, Vec2 size) {
  o.SetAnchors(Vec2(1, 1), Vec2(1, 1));
  o.SetPivot(Vec2(1, 1));
  o.SetSizeDelta(size);
  o.SetAnchoredPosition(pos);
}

// A clipped, vertically scrolling list with its content anchored to the top edge.
UiObject* ScrollList(UiObject& list, float deceleration, float contentH) {
  list.AddComponent<platform::UiRectMask>();
  auto* scroll = list.AddComponent<platform::UiScrollView>();
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);
  // Clamped movement stops the content at its ends instead of letting it be pulled past them.
  scroll->SetMovement(platform::UiScrollView::Movement::Clamped);
  scroll->SetInertia(true);
  scroll->SetDecelerationRate(deceleration);
  scroll->SetScrollSensitivity(30);
  UiObject* content = list.AddChild("Content");
  content->SetAnchors(Vec2(0, 1), Vec2(1, 1));
  content->SetPivot(Vec2(0.5f, 1));
  // The width of 0 is relative to the stretched anchors, so the content is as wide as the list.
  // contentH sets how far it scrolls; the file grid passes 0 and gets its height in
  // BuildVxFileList.
  content->SetSizeDelta(Vec2(0, contentH));
  content->SetAnchoredPosition(Vec2(0, 0));
  scroll->SetContent(content);
  return content;
}

// Shared body of both button kinds. boxed wraps and cuts the label at the button's edges, for
// buttons of a fixed size; otherwise the label may run over them.
void MakeBtnBody(UiObject& o, const std::string& label, int fs, const ZvRgba& bg, const ZvRgba& fg, bool boxed,
                 ZvVxLibrary::Action onClick) {
  UiImage* img = SlicedImage(o, 5, bg, true);
  UiObject* to = o.AddChild("txt");
  to->Stretch();
  const std::string shown = ZvVxText::Shown(label);
  UiText* t = SharedText(*to, shown, float(fs), fg);
  t->SetAlignment(platform::TextAnchor::MiddleCenter);
  t->SetHorizontalOverflow(boxed ? platform::HorizontalOverflow::Wrap : platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(boxed ? platform::VerticalOverflow::Truncate : platform::VerticalOverflow::Overflow);
  const ZvFontRef font = ZvFont::Shared();
  const float bias = ZvFont::VCenterBias(font.get(), shown, float(fs), ZvFontStyle::Normal);
  if (std::fabs(bias) > 0.01f) {
    // Moving both offsets by the same amount shifts the text box without resizing it: a bias of 2
    // lowers it by 2 units. This corrects the vertical centring of this text in the shared font.
    to->SetOffsetMin(to->OffsetMin() - Vec2(0, bias));
    to->SetOffsetMax(to->OffsetMax() - Vec2(0, bias));
  }
  auto* btn = o.AddComponent<platform::UiButton>();
  platform::UiColorTint tint;
  tint.normal = platform::Color(1, 1, 1, 1);
  tint.highlighted = platform::Color(1.18f, 1.24f, 1.32f, 1);
  tint.pressed = platform::Color(0.62f, 0.72f, 0.85f, 1);
  tint.selected = platform::Color(1, 1, 1, 1);
  tint.fadeDuration = 0.06f;
  btn->SetColors(tint);
  // The tint works on the background image, so the label keeps its colour while the button is
  // pressed.
  btn->SetTargetGraphic(img);
  btn->SetTransition(platform::UiSelectable::Transition::ColorTint);
  // Without an action the button still shows its tint but does nothing.
  if (onClick) btn->onClick.AddForLife(std::move(onClick));
}

// Falls back to "rel" for an entry without a name. Both the card's caption and its category use
// this, so they work from the same name.
std::string DisplayNameOf(const Json& entry) {
  std::string name = ZvVxState::TextOf(entry, "name");
  if (name.empty()) name = ZvVxState::TextOf(entry, "rel");
  return name;
}

}  // namespace

UiObject* ZvVxLibrary::VxMakeBtn(UiObject& parent, const std::string& label, int fs, const ZvRgba& bg, const ZvRgba& fg,
                                 Vec2 pos, Vec2 size, Action onClick) {
  UiObject* o = parent.AddChild("VxBtn");
  PlaceTopLeft(*o, pos, size);
  MakeBtnBody(*o, label, fs, bg, fg, true, std::move(onClick));
  return o;
}

// Stretches with its parent between the anchors. With both anchors on one point the offsets alone
// give the box, as for the category button: (-Wb, top - Hb) to (0, top) is Wb wide and Hb high.
UiObject* ZvVxLibrary::VxMakeBtnR(UiObject& parent, const std::string& label, int fs, const ZvRgba& bg,
                                  const ZvRgba& fg, Vec2 aMin, Vec2 aMax, Vec2 offMin, Vec2 offMax, Action onClick) {
  UiObject* o = parent.AddChild("VxBtnR");
  o->SetAnchors(aMin, aMax);
  o->SetPivot(Vec2(0.5f, 0.5f));
  o->SetOffsetMin(offMin);
  o->SetOffsetMax(offMax);
  MakeBtnBody(*o, label, fs, bg, fg, false, std::move(onClick));
  return o;
}

// Null when no grid was built for the id, and the stored reference can give null as well, so the
// result must be tested.
UiObject* ZvVxLibrary::ListRootOf(const std::string& panelId) const {
  auto it = _vxListRoots.find(panelId);
  return it == _vxListRoots.end() ? nullptr : it->second.Get();
}

void ZvVxLibrary::BuildVxPlayer(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  // The handlers below outlive this call and need shared ownership of the record; one that is not
  // in the factory's table under its id is not built.
  std::shared_ptr<WidgetUI> ui = f.Table().FindShared(rec.Id());
  if (ui.get() != &rec) return;
  const ZvWidget& w = *rec.def;

  auto* bg = go->GetOrAddComponent<UiImage>();
  bg->SetType(UiImage::Type::Sliced);
  bg->SetPixelsPerUnitMultiplier(1);
  bg->SetColor(ZvColor::Parse(w.fill, kPanelFallback));
  bg->SetRaycastTarget(false);
  rec.img = bg;

  UiObject* so = go->AddChild("stat");
  // At least 10: a base size of 10 would give 6.2 and is raised.
  const float statSize = std::max(float(ZvRound::Nearest(0.62 * S::Fs(w))), 10.f);
  UiText* stat = SharedText(*so, kStartStatus, statSize, kStatusColor);
  stat->SetAlignment(platform::TextAnchor::MiddleCenter);
  stat->SetHorizontalOverflow(platform::HorizontalOverflow::Wrap);
  stat->SetVerticalOverflow(platform::VerticalOverflow::Truncate);
  // The strip runs from 36 % of the width to 8 units before the window button, hanging from the
  // top edge. With a tab height of 30 it reaches from 6 to 38 below that edge.
  so->SetAnchors(Vec2(0.36f, 1), Vec2(1, 1));
  so->SetPivot(Vec2(0.5f, 1));
  so->SetOffsetMin(Vec2(6, -(S::VxTabH(w) + 8)));
  so->SetOffsetMax(Vec2(-(S::VxWinBtnW(w) + 8), -6));
  // Registered before the boot run at the end, so that its status texts have a line to go to.
  _p.SetStatusLine(w.id, stat);

  f.Skin().AddLabelFor(rec, w);
  if (UiText* main = rec.txt.Get()) main->SetRaycastTarget(false);

  const float e = S::PadX(w), pt = S::PadT(w);
  UiObject* grid = go->AddChild("vxgrid");
  grid->SetAnchors(Vec2(0, 0), Vec2(1, 1));
  grid->SetOffsetMin(Vec2(e, pt));
  // The top inset also leaves out the height of the kind bar, the right one the gutter, so cards
  // do not slide under the bars.
  grid->SetOffsetMax(Vec2(-(e + S::VxRightGutter(w)), -(pt + S::VxKindBarH(w))));
  _p.State().VxRtOf(w);
  _vxListRoots[w.id] = ScrollList(*grid, 0.05f, 0);

  const std::string base = _p.VxBaseUrl(w);
  // No groups are known yet, so the group button is drawn switched off with the caption for no
  // groups.
  BuildVxKindBar(ui, base, nullptr);
  BuildVxWinDrop(ui, base);
  // Must stay last: the run fills the grid and replaces the bars, and the grid is found through
  // the list root stored above.
  _p.Boot().VxBoot(ui);
}

void ZvVxLibrary::BuildVxKindBar(const std::shared_ptr<WidgetUI>& ui, const std::string& base, const Json* groups) {
  UiObject* go = ui->go.Get();
  if (!go) return;
  const ZvWidget& w = *ui->def;
  DestroyNamed(*go, "VxKindBar");
  ZvVxRt& rt = _p.State().VxRtOf(w);
  const ZvVxPanels::Handle h = _p.Self();
  const float W = S::W(w), H = S::H(w), tabH = S::VxTabH(w), grpH = S::VxGrpH(w);

  UiObject* bar = go->AddChild("VxKindBar");
  PlaceTopLeft(*bar, Vec2(0, -4), Vec2(std::max(W, 80.f), S::VxKindBarH(w)));
  // Right limit for tabs and the play button, clear of the window button: W 400 with a button of
  // 60 leaves 326.
  const float avail = W - 8 - S::VxWinBtnW(w) - 6;
  // 16 % of the width but no more than 88: W 400 gives 64, W 800 gives 88.
  const float minW = std::min(0.16f * W, 88.f);

  const char* const kTabs[] = {"待机", "主媒体", "组媒体"};
  float x = 8;
  for (int kind = 0; kind < 3; ++kind) {
    float tw = std::max(minW, S::VxTextW(kTabs[kind], std::max(0.74f * S::Fs(w), 10.f)) + 14);
    // A tab that would cross the limit is shortened to it. If less than 20 remains, this tab and
    // those after it are left out.
    if (x + tw > avail) tw = avail - x;
    if (tw < 20) break;
    const bool chosen = kind == rt.kind;
    VxMakeBtn(*bar, kTabs[kind], S::FsTab(w), chosen ? kChosenBg : kTabBg, chosen ? kChosenFg : kTabFg, Vec2(x, 0),
              Vec2(tw, tabH), [h, ui, kind] {
                ZvVxPanels* p = h.Get();
                if (!p) return;
                ZvVxRt& r = p->State().VxRtOf(*ui->def);
                // A tap on the tab already chosen starts no new boot run.
                if (r.kind == kind) return;
                r.kind = kind;
                // The chosen group belonged to the former tab and must not carry over to the new
                // one.
                r.group.clear();
                p->Boot().VxBoot(ui);
              });
    x += tw + 6;
  }

  // A null pointer and a value that is not an array both count as no groups.
  const size_t n = groups && groups->is_array() ? groups->size() : 0;
  const bool hasGroups = n > 0;
  // Groups can be picked on the third tab alone, and just when there are some. The click handler
  // holds this value, so the button stays without effect until the bar is rebuilt.
  const bool usable = rt.kind == 2 && hasGroups;
  const std::string caption = hasGroups && !rt.group.empty() ? rt.group : hasGroups ? "选择组" : "无分组";
  const float fsGrpRaw = std::max(0.66f * S::Fs(w), 9.f);
  // The measured caption lacks the arrow added to the label; the extra 26 makes room for it and
  // the margins.
  const float gw = std::max(minW, S::VxTextW(caption, fsGrpRaw) + 26);
  VxMakeBtn(*bar, caption + "  ▾", S::FsGrp(w), usable ? kGroupOnBg : kGroupOffBg, usable ? kGroupOnFg : kGroupOffFg,
            Vec2(8, -(tabH + 4)), Vec2(gw, grpH), [h, ui, usable] {
              if (ZvVxPanels* p = h.Get(); p && usable) p->Library().ToggleGroupList(*ui);
            });

  if (usable && !rt.group.empty()) {
    const float pw = S::VxTextW("播放该组", fsGrpRaw) + 14;
    const float px = 8 + gw + 6;
    // The play button is left out when it does not fit before the window button.
    if (px + pw <= avail) {
      VxMakeBtn(*bar, "播放该组", S::FsGrp(w), kPlayGroupBg, kPlayGroupFg, Vec2(px, -(tabH + 5)), Vec2(pw, grpH - 2),
                [h, ui, base] {
                  ZvVxPanels* p = h.Get();
                  if (!p) return;
                  // The group at the time of the tap.
                  p->VxPlayGroup(base, *ui->def, p->State().VxRtOf(*ui->def).group);
                });
    }
  }

  UiObject* list = bar->AddChild("VxGroupList");
  const float r = grpH + 4;
  const float full = r * float(std::max<size_t>(n, 1)) + 6;
  const float room = H - tabH - grpH - 20;
  // Shows all rows if there is room, otherwise cuts to the room, but not below two rows. With r =
  // 30 and five groups full is 156: room 100 gives 100, room 40 gives 60. The rest is reached by
  // scrolling.
  PlaceTopLeft(*list, Vec2(8, -(tabH + 4 + grpH + 4)), Vec2(gw, std::min(std::max(2 * r, room), full)));
  auto* listImg = list->AddComponent<UiImage>();
  listImg->SetSprite(ZvRound::Fill(5));
  listImg->SetType(UiImage::Type::Sliced);
  listImg->SetPixelsPerUnitMultiplier(1);
  listImg->SetColor(kListBg);
  UiObject* content = ScrollList(*list, 0.1f, full);
  for (size_t i = 0; i < n; ++i) {
    const Json& g = (*groups)[i];
    // The type is tested first, since reading a string from another kind of value would fail. Such
    // entries and empty names get no button.
    const std::string name = g.is_string() ? g.get<std::string>() : std::string();
    if (name.empty()) continue;
    const bool chosen = name == rt.group;
    VxMakeBtn(*content, name, S::FsGrp(w), chosen ? kChosenBg : kItemBg, chosen ? kChosenFg : kGroupItemFg,
              Vec2(3, -(r * float(i) + 3)), Vec2(gw - 6, grpH), [h, ui, name] {
                ZvVxPanels* p = h.Get();
                if (!p) return;
                p->State().VxRtOf(*ui->def).group = name;
                p->Boot().VxBoot(ui);
              });
  }
  // Built closed and opened by ToggleGroupList. As a pick starts a boot run that rebuilds the bar,
  // the list is closed again afterwards.
  list->SetActive(false);
}

void ZvVxLibrary::ToggleGroupList(WidgetUI& ui) {
  UiObject* go = ui.go.Get();
  // Looked up by path on each tap, because a rebuild replaces the objects. The path must match the
  // names given in BuildVxKindBar.
  if (UiObject* list = go ? go->Find("VxKindBar/VxGroupList") : nullptr) list->SetActive(!list->ActiveSelf());
}

void ZvVxLibrary::BuildVxWinDrop(const std::shared_ptr<WidgetUI>& ui, const std::string& base) {
  UiObject* go = ui->go.Get();
  if (!go) return;
  const ZvWidget& w = *ui->def;
  DestroyNamed(*go, "VxWinDrop");
  ZvVxRt& rt = _p.State().VxRtOf(w);
  const ZvVxPanels::Handle h = _p.Self();
  const float Hb = S::VxWinBtnH(w), Wb = S::VxWinBtnW(w);
  const bool qz = w.IsQz();
  const int fsBtn = S::FsBtn(w);

  UiObject* drop = go->AddChild("VxWinDrop");
  PlaceTopRight(*drop, Vec2(-8, -6), Vec2(Wb, Hb));

  // A Qz panel has no window button; its category button moves up into that place.
  if (!qz) {
    VxMakeBtnR(*drop, "W" + std::to_string(rt.win), fsBtn, kWinBtnBg, kWinBtnFg, Vec2(0, 0), Vec2(1, 1), Vec2(0, 0),
               Vec2(0, 0), [h, ui, base] {
                 if (ZvVxPanels* p = h.Get()) p->Library().ToggleWinList(*ui);
               });
  }

  const bool filtered = rt.cat >= 1;
  // With Hb = 30 the category button lies from 34 to 64 below the top of the window button, a gap
  // of 4.
  const float top = qz ? 0.f : -(Hb + 4);
  // The caption names what a tap will do: with a filter set it offers all files, without one it
  // offers the categories.
  VxMakeBtnR(*drop, filtered ? "全部" : "分类", fsBtn, filtered ? kCatOnBg : kCatAllBg, filtered ? kCatOnFg : kCatAllFg,
             Vec2(1, 1), Vec2(1, 1), Vec2(-Wb, top - Hb), Vec2(0, top), [h, ui] {
               ZvVxPanels* p = h.Get();
               if (!p) return;
               ZvVxRt& r = p->State().VxRtOf(*ui->def);
               // Switches between no filter and video; the other categories are picked in the
               // panel below, which exists just while a filter is set.
               r.cat = r.cat <= 0 ? ZvMediaCat::kVideo : 0;
               p->Boot().VxBoot(ui);
             });

  if (filtered) {
    const std::vector<int> cats = qz ? std::vector<int>{1, 2, 5} : std::vector<int>{1, 2, 3, 4, 5};
    const float o = std::max(0.94f * Hb, 22.f);
    const float count = float(cats.size());
    UiObject* panel = drop->AddChild("VxCatPanel");
    // Starts 4 below the button above it: with Hb = 30 at 68, or at 34 on a Qz panel. The height
    // is one row per category with gaps of 4 between them; rows of 30 and five categories give
    // 166.
    PlaceTopRight(*panel, Vec2(0, qz ? -(Hb + 4) : -(2 * Hb + 8)), Vec2(Wb, o * count + 4 * (count - 1)));
    auto* img = panel->AddComponent<UiImage>();
    img->SetSprite(ZvRound::Fill(6));
    img->SetType(UiImage::Type::Sliced);
    img->SetPixelsPerUnitMultiplier(1);
    img->SetColor(kListBg);
    for (size_t i = 0; i < cats.size(); ++i) {
      const int c = cats[i];
      const bool chosen = c == rt.cat;
      VxMakeBtn(*panel, ZvMediaCat::VxMediaCatName(c), fsBtn, chosen ? kChosenBg : kItemBg,
                chosen ? kChosenFg : kCatOptionFg, Vec2(0, -(o + 4) * float(i)), Vec2(Wb, o), [h, ui, c] {
                  ZvVxPanels* p = h.Get();
                  if (!p) return;
                  p->State().VxRtOf(*ui->def).cat = c;
                  p->Boot().VxBoot(ui);
                });
    }
  }

  UiObject* list = drop->AddChild("List");
  // A row is at least 44 high: a base size of 10 gives 3.2 * 11 = 35.2 and is raised, 20 gives
  // 44.8.
  const float r = std::max(3.2f * std::max(0.7f * S::Fs(w), 11.f), 44.f);
  const size_t n = rt.winIds.size();
  const float L = std::min(0.62f * S::W(w), 170.f);
  // As tall as its rows, cut to what the panel leaves below the button, yet not below two rows
  // when there are that many. An empty list counts as one row.
  const float height = std::min(std::max(2 * r, S::H(w) - 8 - (Hb + 4)), r * float(std::max<size_t>(n, 1)));
  PlaceTopRight(*list, Vec2(0, -(Hb + 4)), Vec2(L, height));
  auto* listImg = list->AddComponent<UiImage>();
  listImg->SetSprite(ZvRound::Fill(6));
  listImg->SetType(UiImage::Type::Sliced);
  listImg->SetPixelsPerUnitMultiplier(1);
  listImg->SetColor(kListBg);
  UiObject* content = ScrollList(*list, 0.12f, n == 0 ? r : r * float(n));
  for (size_t i = 0; i < n; ++i) {
    const int id = rt.winIds[i];
    // The names may be fewer than the ids; a window without one shows its number alone.
    const std::string name = i < rt.winNames.size() ? rt.winNames[i] : std::string();
    const bool chosen = id == rt.win;
    VxMakeBtn(*content, "W" + std::to_string(id) + "  " + name, S::FsWin(w), chosen ? kChosenBg : kWinItemBg,
              chosen ? kChosenFg : kWinItemFg, Vec2(6, -r * float(i)), Vec2(L - 12, r - 8), [h, ui, id] {
                ZvVxPanels* p = h.Get();
                if (!p) return;
                p->State().SetWin(p->State().VxRtOf(*ui->def), id);
                p->Boot().VxBoot(ui);
              });
  }
  list->SetActive(false);
}

void ZvVxLibrary::ToggleWinList(WidgetUI& ui) {
  // Without windows a tap does nothing instead of opening an empty list.
  if (_p.State().VxRtOf(*ui.def).winIds.empty()) return;
  UiObject* go = ui.go.Get();
  if (UiObject* list = go ? go->Find("VxWinDrop/List") : nullptr) list->SetActive(!list->ActiveSelf());
}

void ZvVxLibrary::BuildVxFileList(const std::shared_ptr<WidgetUI>& ui, const std::string& base, const Json* files) {
  const ZvWidget& w = *ui->def;
  UiObject* root = ListRootOf(w.id);
  if (!root) {
    ZvLog::W("[QZ] {0} 没有列表根（BuildVxPlayer 没建 / id 不一致）", w.id);
    return;
  }
  // Runs backwards so that removing a child does not shift those still to come. It also comes
  // before the test for files, so a null or empty list clears the old cards.
  for (int i = root->ChildCount() - 1; i >= 0; --i) root->Child(i)->Destroy();
  const ZvVxRt& rt = _p.State().VxRtOf(w);
  const bool noWin = w.IsQz();
  // The chosen category goes through the same mapping as each file's category below, so that the
  // two can be compared. A result below 1 means no filter.
  const int want = ZvMediaCat::VxMediaCatView(noWin, rt.cat);
  if (!files || !files->is_array() || files->empty()) return;

  std::vector<const Json*> shownFiles;
  for (const Json& e : *files) {
    if (want >= 1) {
      if (!e.is_object()) continue;
      const int cat =
          ZvMediaCat::VxMediaCatOf(ZvVxState::TextOf(e, "ext"), ZvVxState::TextOf(e, "kindText"), DisplayNameOf(e));
      if (ZvMediaCat::VxMediaCatView(noWin, cat) != want) continue;
    }
    // Pointers into the caller's list, valid during this call; handlers that outlive it must copy
    // what they need.
    shownFiles.push_back(&e);
    // The limit counts cards that passed the filter, not entries read.
    if (shownFiles.size() >= size_t(kMaxCards)) break;
  }
  const int n = int(shownFiles.size());
  if (n < 1) return;

  float W = root->LocalRect().width;
  // A grid that has no usable width yet is measured from the panel's definition instead, at least
  // 120. Width 400, no padding set and a gutter of 50 give 400 - 16 - 50 = 334.
  if (W < 10) W = std::max(120.f, S::W(w) - (w.mediaPadX < 1 ? 16.f : 2.f * float(w.mediaPadX)) - S::VxRightGutter(w));
  // For these sizes a value below 1 in the definition means the default.
  const float cw = w.mediaCellW < 1 ? 176.f : float(w.mediaCellW);
  const float gx = w.mediaGapX < 1 ? 10.f : float(w.mediaGapX);
  const float gy = w.mediaGapY < 1 ? 10.f : float(w.mediaGapY);
  const float nf = w.mediaNameFs < 1 ? 18.f : float(w.mediaNameFs);
  const float lh = 1.75f * nf;
  // Room for a 5:3 picture, the name line and 4 between them. With cw = 176 and nf = 18, lh is
  // 31.5 and ch is 105.6 + 31.5 + 4 = 141.1. A height from the definition is raised to lh + 24 if
  // smaller, so some picture remains.
  const float ch = std::max(w.mediaCellH < 1 ? 0.6f * cw + lh + 4 : float(w.mediaCellH), lh + 24);
  const float thumbH = std::max(ch - lh - 4, 8.f);
  // gx is added to W because a row has one gap fewer than cards: W 600 gives 610 / 186, so 3
  // columns. A grid narrower than one card still gets one column.
  const int cols = std::max(1, int(std::floor((W + gx) / (cw + gx))));
  const int rows = (n + cols - 1) / cols;
  // Sets how far the grid scrolls. Ten cards in 3 columns make 4 rows: 4 * 141.1 + 3 * 10 = 594.4.
  root->SetSizeDelta(Vec2(root->SizeDelta().x, ch * float(rows) + gy * float(rows - 1)));
  // Centres the columns: 3 cards with 2 gaps take 548 of 600, so left is 26. It stays 0 when a
  // single card is wider than the grid.
  const float left = std::max(0.f, (W - (cw * float(cols) + gx * float(cols - 1))) / 2);
  const float opacity = ZvFinite(w.opacity, 1);
  // The inverse of the panel's opacity, so 0.5 gives 2. Below 0.15 it is held at 1 / 0.15, which
  // also avoids dividing by zero.
  const float nameAlpha = opacity < 0.15f ? 6.6666665f : 1 / std::min(opacity, 1.f);
  const ZvVxPanels::Handle h = _p.Self();

  for (int i = 0; i < n; ++i) {
    const Json& e = *shownFiles[size_t(i)];
    if (!e.is_object()) continue;
    // With 3 columns card 4 is in column 1 of row 1: x = 26 + 186 = 212, y = -151.1.
    const Vec2 p(left + (cw + gx) * float(i % cols), -(ch + gy) * float(i / cols));
    const Vec2 s(cw, ch);
    UiObject* cell = root->AddChild("Cell" + std::to_string(i));
    PlaceTopLeft(*cell, p, s);
    auto* cellImg = cell->AddComponent<UiImage>();
    cellImg->SetSprite(ZvRound::Fill(6));
    cellImg->SetType(UiImage::Type::Sliced);
    cellImg->SetPixelsPerUnitMultiplier(1);
    cellImg->SetColor(kCardBg);

    UiObject* thumbObj = cell->AddChild("Thumb");
    thumbObj->SetAnchors(Vec2(0, 1), Vec2(1, 1));
    thumbObj->SetPivot(Vec2(0.5f, 1));
    thumbObj->SetSizeDelta(Vec2(0, thumbH));
    thumbObj->SetAnchoredPosition(Vec2(0, 0));
    auto* thumb = thumbObj->AddComponent<platform::UiRawImage>();
    // Alpha 0 keeps the raw image without a picture from showing as a white block.
    thumb->SetColor(ZvRgba(1, 1, 1, 0));
    thumb->SetRaycastTarget(false);

    UiObject* borderObj = cell->AddChild("Border");
    borderObj->Stretch();
    auto* border = borderObj->AddComponent<UiImage>();
    border->SetSprite(ZvRound::Ring(6, 1.5f));
    border->SetType(UiImage::Type::Sliced);
    border->SetPixelsPerUnitMultiplier(1);
    border->SetColor(kBorder);
    border->SetRaycastTarget(false);

    const std::string kindText = ZvVxText::Shown(ZvVxState::TextOf(e, "kindText"));
    if (!kindText.empty()) {
      UiObject* badge = cell->AddChild("Badge");
      const float units = float(platform::Utf16Length(kindText));
      // The width is estimated from the count of UTF-16 units: three give 49, one gives 23 and is
      // raised to 34.
      PlaceTopRight(*badge, Vec2(-4, -4), Vec2(std::max(13 * units + 10, 34.f), 18));
      SlicedImage(*badge, 3, kBadgeBg, false);
      UiObject* bt = badge->AddChild("t");
      bt->Stretch();
      SharedText(*bt, kindText, 11, kBadgeFg)->SetAlignment(platform::TextAnchor::MiddleCenter);
    }

    UiObject* nameObj = cell->AddChild("Name");
    nameObj->SetAnchors(Vec2(0, 0), Vec2(1, 0));
    nameObj->SetPivot(Vec2(0.5f, 0));
    nameObj->SetSizeDelta(Vec2(0, lh));
    nameObj->SetAnchoredPosition(Vec2(0, 0));
    UiText* name =
        SharedText(*nameObj, ZvVxText::Shown(DisplayNameOf(e)), nf, ZvRgba(0.776f, 0.831f, 0.894f, nameAlpha));
    name->SetAlignment(platform::TextAnchor::MiddleCenter);
    name->SetHorizontalOverflow(platform::HorizontalOverflow::Wrap);

    auto* btn = cell->AddComponent<platform::UiButton>();
    // The card has its own press effect below, so the button adds no tint.
    btn->SetTransition(platform::UiSelectable::Transition::None);
    // rel is copied into the handler, because the entry it comes from may be gone by the time of
    // the tap.
    btn->onClick.AddForLife([h, ui, base, rel = ZvVxState::TextOf(e, "rel")] {
      if (ZvVxPanels* panels = h.Get()) panels->VxPlay(base, *ui->def, rel);
    });

    UiObject* hl = cell->AddChild("PressHl");
    hl->Stretch();
    SlicedImage(*hl, 6, kPressHl, false);
    hl->SetActive(false);

    auto* fx = cell->AddComponent<ZvPressFx>();
    const platform::UiRef<UiObject> cellRef(cell), hlRef(hl);
    const platform::UiRef<UiImage> borderRef(border);
    // The effect outlives this call, so it holds references that are tested on use, and copies of
    // place and size.
    fx->onDown = [cellRef, hlRef, borderRef, p, s] {
      if (UiObject* o = hlRef.Get()) o->SetActive(true);
      if (UiImage* b = borderRef.Get()) b->SetColor(ZvRgba(1, 1, 1, 1));
      if (UiObject* c = cellRef.Get()) {
        c->SetLocalScale(Vec2(0.96f, 0.96f));
        // The card scales about its top left pivot, so at 0.96 it would shrink towards that
        // corner. Moving it by 2 % of its size centres it again: 176 wide loses 7.04 and moves
        // 3.52 to the right.
        c->SetAnchoredPosition(p + Vec2(0.02f * s.x, -0.02f * s.y));
      }
    };
    fx->onUp = [cellRef, hlRef, borderRef, p] {
      if (UiObject* o = hlRef.Get()) o->SetActive(false);
      if (UiImage* b = borderRef.Get()) b->SetColor(kBorder);
      if (UiObject* c = cellRef.Get()) {
        c->SetLocalScale(Vec2(1, 1));
        // Goes back to the stored place instead of undoing the shift, so repeated presses cannot
        // make the card drift.
        c->SetAnchoredPosition(p);
      }
    };

    const std::string thumbUrl = ZvVxRequests::ThumbUrl(base, ZvVxState::TextOf(e, "thumb"));
    // Without an address nothing is loaded and the picture area stays transparent over the card's
    // background.
    if (!thumbUrl.empty()) _p.Thumbs().LoadThumb(thumbUrl, thumb);
  }
}
