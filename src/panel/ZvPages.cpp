// Pages: applying a project, choosing and showing pages, the page tree and the missing-asset recount.
#include "panel/ZvPages.h"

#include <algorithm>

#include "model/ZvLog.h"
#include "model/ZvPage.h"
#include "model/ZvProject.h"
#include "panel/ZvFling.h"
#include "panel/ZvPanelEnv.h"
#include "panel/ZvPopups.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/sys/Files.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"

ZvPages::~ZvPages() {
  if (_env.canvas) _env.canvas->Root()->StopRoutine(kAssetRoutineKey);
}

std::string ZvPages::StartPageOf(const ZvProject& project, const std::string& jumpPageId) {
  std::string id = !jumpPageId.empty()            ? jumpPageId
                   : !project.startPageId.empty() ? project.startPageId
                                                  : project.HomePageId();
  const ZvPage* pg = project.PageById(id);
  if (pg && pg->isOverlay) {
    id = !pg->parentPageId.empty() && project.PageById(pg->parentPageId) ? pg->parentPageId : project.HomePageId();
    ZvLog::I("起始页是子页面 ⇒ 退回母页 {0}", id);
  }
  return id;
}

void ZvPages::OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& jumpPageId) {
  if (!project || !_env.proj) return;
  *_env.proj = std::move(project);
  const ZvProject& p = **_env.proj;
  if (_env.projectApplied) _env.projectApplied();
  if (_env.clearOverrides) _env.clearOverrides();
  if (_env.designW && p.screenW > 0) *_env.designW = p.screenW;
  if (_env.designH && p.screenH > 0) *_env.designH = p.screenH;
  if (_env.invalidateScreenSize) _env.invalidateScreenSize();
  if (_env.applyCanvasScale) _env.applyCanvasScale();
  ZvLog::I("工程就绪: {0}（{1} 页面）", p.name, int(p.pages.size()));
  if (_env.clearSprites) _env.clearSprites();
  ShowPage(StartPageOf(p, jumpPageId));
  RefreshAssetsSoon();
}

void ZvPages::ShowPage(const std::string& pageId, bool push) {
  (void)push;
  const ZvProject* proj = _env.Project();
  if (!proj) return;
  const ZvPage* pg = proj->PageById(pageId);
  if (!pg) pg = proj->PageById(proj->HomePageId());
  if (!pg) {
    ZvLog::W("页面不存在 {0}", pageId);
    return;
  }
  if (pg->isOverlay) {
    _popups.OpenPopup(pg->id);
    return;
  }
  _popups.ClearPopups();
  _fling.ClearOnShowPage();
  if (_env.curPageId) *_env.curPageId = pg->id;
  if (_env.setCurrentPage) _env.setCurrentPage(pg->id);
  ZvLog::I("切换页面 {0}", pg->name);
  RebuildPage();
  if (_env.requestMediaForPage) _env.requestMediaForPage(pg);
  if (_env.runPageEnter) _env.runPageEnter(pg);
}

void ZvPages::RebuildPage() {
  const ZvProject* proj = _env.Project();
  const ZvPage* pg = _env.CurrentPage();
  if (!proj || !pg || !_env.canvas || !_env.pageRoot) return;

  if (platform::UiObject* old = *_env.pageRoot) old->Destroy();
  *_env.pageRoot = nullptr;
  _popups.ForgetAll();
  if (_env.clearBuilt) _env.clearBuilt();
  if (_env.resetEchoFullScreen) _env.resetEchoFullScreen();
  _tabs.OnRebuild();
  _boxes.OnRebuild();

  const int dw = _env.DW(), dh = _env.DH();
  platform::UiObject* root = _env.canvas->Root()->AddChild("Page_" + pg->id);
  root->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  root->SetPivot({0.5f, 0.5f});
  root->SetAnchoredPosition({0, 0});
  root->SetSizeDelta({float(dw), float(dh)});
  root->AddComponent<platform::UiRectMask>();
  *_env.pageRoot = root;
  if (_env.applyPageScale) _env.applyPageScale();

  platform::UiObject* bg = root->AddChild("Bg");
  bg->Stretch();
  auto* img = bg->AddComponent<platform::UiImage>();
  img->SetRaycastTarget(false);
  const float a = std::clamp(pg->bgOpacity, 0, 100) / 100.0f;
  std::shared_ptr<platform::Sprite> picture;
  if (pg->bgType == "image" && _env.spriteOf) picture = _env.spriteOf(pg->bgImage);
  if (picture) {
    img->SetSprite(picture);
    img->SetColor({1, 1, 1, a});
  } else {
    platform::Color c = ZvColor::Parse(pg->bgColor, ZvColor::FallbackPage);
    c.a *= a;
    img->SetColor(c);
  }
  if (_env.applyScreenBackground) _env.applyScreenBackground(pg);

  for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(*pg))
    if (ZvWidgetLookup::ParentVisible(proj, w) && _env.buildWidget) _env.buildWidget(root, *w, dw, dh);

  if (_env.echoSweepOnRebuild) _env.echoSweepOnRebuild();
  _tabs.ApplyTabVisibility(pg);
  _tabs.RefreshTabBar(pg);
  if (_env.refreshAllSliderLabels) _env.refreshAllSliderLabels();
  if (_env.restartSliderLabelTick) _env.restartSliderLabelTick();
  if (_env.ensureVxPollAll) _env.ensureVxPollAll();
}

int ZvPages::MissingAssetCount() const {
  const ZvProject* proj = _env.Project();
  const std::string dir = _env.assetsDir ? _env.assetsDir() : std::string();
  if (!proj || dir.empty()) return 0;
  int missing = 0;
  for (const auto& [key, meta] : proj->assets) {
    if (meta.hash.empty()) continue;
    const std::string ext = meta.ext.empty() ? "png" : meta.ext;
    // A name that is not a plain file-name part is never looked up, so it never arrives.
    if (!platform::IsPlainFileName(meta.hash) || !platform::IsPlainFileName(ext) ||
        !platform::FileExists(platform::JoinPath(dir, meta.hash + "." + ext)))
      ++missing;
  }
  return missing;
}

void ZvPages::RefreshAssetsSoon() {
  if (!_env.canvas) return;
  platform::UiObject* owner = _env.canvas->Root();
  // One recount per project: the routine of an earlier project would rebuild and warn again.
  owner->StopRoutine(kAssetRoutineKey);
  const int first = MissingAssetCount();
  if (first == 0) return;
  owner->StartRoutine(kAssetRoutineKey, platform::UiWait::Seconds(kAssetRecountSeconds),
                      [this, last = first, checks = 0]() mutable {
                        ++checks;
                        const int count = MissingAssetCount();
                        if (count != last) {
                          last = count;
                          RebuildPage();
                          if (count == 0) return platform::UiWait::Done();
                        }
                        if (checks >= kAssetRecountChecks) {
                          if (count > 0) ZvLog::W("仍有 {0} 个资源没到本机，可能没上传成功", count);
                          return platform::UiWait::Done();
                        }
                        return platform::UiWait::Seconds(kAssetRecountSeconds);
                      });
}
