// Pages: applying a project, choosing and showing pages, the page tree and the missing-asset recount.
#include "panel/ZvPages.h"

#include <algorithm>

#include "model/ZvLog.h"
#include "model/ZvPage.h"
#include "model/ZvProject.h"
#include "panel/ZvCanvasLayout.h"
#include "panel/ZvFling.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/sys/Files.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"

// Applies projects and turns the chosen page into a fresh object tree. OnApplyProject updates
// state, design size and scale, then ShowPage either opens a popup or makes the page current and
// calls RebuildPage, which discards the old tree and its tables before building the new one.
// RebuildPage takes no page argument: it reads the current page from the state, so the page id has
// to be set first. A timed routine on the canvas root recounts missing asset files after a project
// is applied and rebuilds the page whenever the count changes.
ZvPages::ZvPages(platform::UiCanvas& canvas, ZvPanelState& state, ZvPanelHost& host, ZvWidgetFactory& widgets,
                 ZvCanvasLayout& layout, ZvTabBars& tabs, ZvScrollBoxes& boxes, ZvFling& fling, ZvEchoViews& echo,
                 ZvMediaViews& media)
    : _canvas(canvas),
      _state(state),
      _host(host),
      _widgets(widgets),
      _layout(layout),
      _tabs(tabs),
      _boxes(boxes),
      _fling(fling),
      _echo(echo),
      _media(media),
      _popups(*this, state, host, widgets, echo) {}

ZvPages::~ZvPages() {
  // The routine belongs to the canvas root, not to the page, so destroying the page root alone
  // would leave it running.
  _canvas.Root()->StopRoutine(kAssetRoutineKey);
  if (platform::UiObject* root = _pageRoot.Get()) root->Destroy();
}

std::string ZvPages::StartPageOf(const ZvProject& project, const std::string& jumpPageId) {
  // The first non-empty choice wins: the requested page, then the project's start page, then its
  // home page. An id that matches no page is returned unchanged, and ShowPage falls back to the
  // home page.
  std::string id = !jumpPageId.empty()            ? jumpPageId
                   : !project.startPageId.empty() ? project.startPageId
                                                  : project.HomePageId();
  const ZvPage* pg = project.PageById(id);
  // An overlay needs a page beneath it, so its parent is used if the project contains it, and the
  // home page otherwise.
  if (pg && pg->isOverlay) {
    id = !pg->parentPageId.empty() && project.PageById(pg->parentPageId) ? pg->parentPageId : project.HomePageId();
    ZvLog::I("起始页是子页面 ⇒ 退回母页 {0}", id);
  }
  return id;
}

void ZvPages::OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& jumpPageId) {
  if (!project) return;
  _widgets.ApplyProject(std::move(project));  // the state's project; overrides and pictures dropped
  // The parameter has been moved from, so from here on the project is read from the state.
  const ZvProject& p = *_state.project;
  // A size that is zero or negative keeps the previous design size on that axis.
  if (p.screenW > 0) _state.designW = p.screenW;
  if (p.screenH > 0) _state.designH = p.screenH;
  _layout.InvalidateScreenSize();
  _layout.ApplyCanvasScale(PageRoot());
  ZvLog::I("工程就绪: {0}（{1} 页面）", p.name, int(p.pages.size()));
  // The re-layout may have loaded the background of the old page id against the new project.
  _widgets.Sprites().Clear();
  ShowPage(StartPageOf(p, jumpPageId));
  RefreshAssetsSoon();
}

void ZvPages::ShowPage(const std::string& pageId, bool push) {
  (void)push;
  const ZvProject* proj = _state.Project();
  if (!proj) return;
  const ZvPage* pg = proj->PageById(pageId);
  if (!pg) pg = proj->PageById(proj->HomePageId());
  if (!pg) {
    ZvLog::W("页面不存在 {0}", pageId);
    return;
  }
  // An overlay opens over the current page: the current page id, the running flings and the page
  // tree are left alone here, and RunPageEnter is not called.
  if (pg->isOverlay) {
    _popups.OpenPopup(pg->id);
    return;
  }
  _popups.ClearPopups();
  _fling.ClearOnShowPage();
  // Must come before RebuildPage, which finds the page through this id.
  _state.curPageId = pg->id;
  _host.SetCurrentPage(pg->id);
  ZvLog::I("切换页面 {0}", pg->name);
  RebuildPage();
  // Comes after the rebuild, because RebuildPage clears the media tables.
  _media.RequestMediaForPage(*pg);
  _host.RunPageEnter(*pg);
}

void ZvPages::RebuildPage() {
  const ZvProject* proj = _state.Project();
  const ZvPage* pg = _state.CurrentPage();
  if (!proj || !pg) return;

  // The new root takes the old one's place among the canvas's children, so whatever lies above
  // the page (a toast on screen) stays above it.
  int place = 0;
  if (platform::UiObject* old = _pageRoot.Get()) {
    // The index has to be read while the old root still exists. On the first build there is none
    // and place stays 0.
    place = old->SiblingIndex();
    old->Destroy();
  }
  _pageRoot.Reset();
  _popups.ForgetAll();
  // The built-widget table and the echo and media tables built with it go together.
  _widgets.Table().Clear();
  _echo.ClearForRebuild();
  _media.ClearForRebuild();
  _tabs.OnRebuild();
  _boxes.OnRebuild();

  const int dw = _state.DesignW(), dh = _state.DesignH();
  platform::UiObject* root = _canvas.Root()->AddChild("Page_" + pg->id);
  root->SetSiblingIndex(place);
  root->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  root->SetPivot({0.5f, 0.5f});
  root->SetAnchoredPosition({0, 0});
  root->SetSizeDelta({float(dw), float(dh)});
  root->AddComponent<platform::UiRectMask>();
  _pageRoot = root;
  _layout.ApplyPageScale(root);

  platform::UiObject* bg = root->AddChild("Bg");
  bg->Stretch();
  auto* img = bg->AddComponent<platform::UiImage>();
  img->SetRaycastTarget(false);
  // Opacity is a percentage: 50 gives 0.5, and 150 is limited to 1.
  const float a = std::clamp(pg->bgOpacity, 0, 100) / 100.0f;
  std::shared_ptr<platform::Sprite> picture;
  // If the picture cannot be had, the page falls back to its background colour; a rebuild after
  // the file arrives asks for it again.
  if (pg->bgType == "image") picture = _widgets.SpriteOf(pg->bgImage);
  if (picture) {
    img->SetSprite(picture);
    img->SetColor({1, 1, 1, a});
  } else {
    platform::Color c = ZvColor::Parse(pg->bgColor, ZvColor::FallbackPage);
    // The colour's own alpha is kept as a factor: 0.5 at 50% opacity gives 0.25.
    c.a *= a;
    img->SetColor(c);
  }
  _layout.ApplyScreenBackground(pg);

  for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(*pg))
    if (ZvWidgetLookup::ParentVisible(proj, w)) _widgets.BuildWidget(*root, *w, dw, dh);

  // The sweep and the tab and slider refreshes wait until the build loop is done, as they concern
  // the widgets it made.
  _echo.SweepAfterRebuild();
  _tabs.ApplyTabVisibility(pg);
  _tabs.RefreshTabBar(pg);
  _widgets.Display().RefreshAllSliderLabels();
  _widgets.Display().StartSliderLabelTick(*root);
  _media.EnsureVxPollAll();
}

int ZvPages::MissingAssetCount() const {
  const ZvProject* proj = _state.Project();
  const std::string dir = _host.AssetsDir();
  // With no project or no asset folder the answer is 0, so RefreshAssetsSoon starts no routine
  // either.
  if (!proj || dir.empty()) return 0;
  int missing = 0;
  for (const auto& [key, meta] : proj->assets) {
    // An asset without a hash has no file name to look for and is not counted.
    if (meta.hash.empty()) continue;
    // The file name is hash, dot, extension, with png as the default: hash "ab" without an
    // extension is looked up as "ab.png".
    const std::string ext = meta.ext.empty() ? "png" : meta.ext;
    // A name that is not a plain file-name part is never looked up, so it never arrives.
    if (!platform::IsPlainFileName(meta.hash) || !platform::IsPlainFileName(ext) ||
        !platform::FileExists(platform::JoinPath(dir, meta.hash + "." + ext)))
      ++missing;
  }
  return missing;
}

void ZvPages::RefreshAssetsSoon() {
  platform::UiObject* owner = _canvas.Root();
  // One recount per project: the routine of an earlier project would rebuild and warn again.
  owner->StopRoutine(kAssetRoutineKey);
  const int first = MissingAssetCount();
  // With nothing missing there is nothing to wait for, and the page just built stands.
  if (first == 0) return;
  owner->StartRoutine(kAssetRoutineKey, platform::UiWait::Seconds(kAssetRecountSeconds),
                      [self = _self.Handle(), last = first, checks = 0]() mutable {
                        ZvPages* pages = self.Get();
                        if (!pages) return platform::UiWait::Done();
                        ++checks;
                        const int count = pages->MissingAssetCount();
                        // Any change triggers a rebuild, not just reaching zero: going from 5
                        // missing to 3 already shows the two that arrived. An unchanged count
                        // leaves the page alone.
                        if (count != last) {
                          last = count;
                          pages->RebuildPage();
                          if (count == 0) return platform::UiWait::Done();
                        }
                        // Limits the number of recounts, so a file that never arrives cannot keep
                        // the routine alive. The warning is logged only if something is still
                        // missing at that point.
                        if (checks >= kAssetRecountChecks) {
                          if (count > 0) ZvLog::W("仍有 {0} 个资源没到本机，可能没上传成功", count);
                          return platform::UiWait::Done();
                        }
                        return platform::UiWait::Seconds(kAssetRecountSeconds);
                      });
}
