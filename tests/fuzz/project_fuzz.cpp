// The project reader: any text through ZvProject::FromText, the lookups and layout queries a
// panel runs on what it read, and a read of the compact JSON of the same document, which must
// give the same project.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"

namespace {

void Queries(const ZvProject& p) {
  p.HomePageId();
  p.PageById(p.startPageId);
  for (const ZvTarget& t : p.targets) p.FindTarget(t.id);
  for (const ZvCmdSet& s : p.cmdSets) p.FindCmdSet(s.id);
  for (const auto& [hash, meta] : p.assets) p.AssetOf(hash);
  for (const ZvPage& page : p.pages) {
    page.PageW(p.screenW);
    page.PageH(p.screenH);
    page.PageX(p.screenW);
    page.PageY(p.screenH);
    const std::string bar = page.FirstTabsBarId();
    const std::vector<int> tabs = page.TabListOf(bar);
    ZvTabChoice choice;
    if (!page.tabs.empty()) choice[bar] = page.tabs.back().id;
    for (const ZvPageTab& tab : page.tabs) {
      page.TabIndexOf(tab.id);
      page.TabOwnerOf(tab.id);
    }
    for (const ZvWidget& w : page.widgets) {
      p.FindWidgetById(w.id);
      page.WidgetOnPage(w.id);
      page.TabIdOfWidget(&w);
      page.TabBoxOwnerOf(&w);
      page.TabBoxActiveTab(&w, &choice);
      page.ActiveTabId(&choice, w.id);
      page.IsUnder(&w, page.widgets.front().id);
      page.WidgetInTab(&w, &choice);
      page.WidgetInTab(&w, nullptr);
      page.WidgetInTabSelf(&w, &choice);
      if (ZvPage::IsScrollViewport(&w)) {
        std::string active = page.TabBoxActiveTab(&w, &choice);
        page.BoxCfgOf(&w, active);
        page.ContentWindowOf(&w, active);
      }
      if (w.type == ZvWidgetType::Tabs) {
        ZvPage::TabLayout l = ZvPage::TabLayoutOf(&w, static_cast<int>(tabs.size()), w.w);
        ZvPage::TabOffClamp(l, w.x);
        ZvPage::TabOffEnsureVisible(l, static_cast<int>(tabs.size()), w.y, 0, 8);
      }
    }
  }
}

// The reader gives each value label it adds for a slider a fresh random id ("wg_" and 8 hex
// digits); two reads of one document differ only there.
void SameGeneratedIds(const ZvProject& from, ZvProject& to) {
  auto generated = [](const std::string& id) { return id.size() == 11 && id.rfind("wg_", 0) == 0; };
  for (size_t p = 0; p < from.pages.size() && p < to.pages.size(); ++p) {
    const auto& a = from.pages[p].widgets;
    auto& b = to.pages[p].widgets;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (generated(a[i].id) && generated(b[i].id)) b[i].id = a[i].id;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto root = ZvJson::Parse(fuzzkit::AsView(data, size), &err);
  if (!root) return 0;
  std::shared_ptr<ZvProject> project = ZvProject::FromJObject(*root, &err);
  std::string again = ZvJson::Dump(*root);
  std::shared_ptr<ZvProject> reread = ZvProject::FromText(again, &err);
  if (project && reread) SameGeneratedIds(*project, *reread);
  if (!project != !reread || (project && !(*project == *reread))) {
    std::fprintf(stderr, "project: the compact JSON of a document reads differently\n");
    std::abort();
  }
  if (project) Queries(*project);
  return 0;
}
