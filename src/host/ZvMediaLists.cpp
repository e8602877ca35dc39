// Media lists: each reply becomes one immutable list shared by the grids of its target; the panel
// hears of queries and lists only through the main-thread queue.
#include "host/ZvMediaLists.h"

#include "devices/ZvDeviceService.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "model/ZvAction.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "platform/sys/Scheduler.h"
#include "platform/text/TextDecoder.h"
#include "platform/text/Utf8.h"

namespace {

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

ZvMediaLists::ZvMediaLists(std::shared_ptr<ZvHostLife> life, platform::Scheduler& pool)
    : _life(std::move(life)), _pool(pool) {}

void ZvMediaLists::RequestMediaForPage() {
  auto lease = _life->Enter();
  if (!lease) return;
  std::shared_ptr<const ZvProject> project = lease->Project();
  const ZvPage* page = project ? project->PageById(lease->CurrentPageId) : nullptr;
  if (!page) return;
  for (const ZvWidget& w : page->widgets) {
    if (!w.mediaGrid || w.suiteTargetId.empty()) continue;
    const std::string tid = w.suiteTargetId;
    NotifyMediaQuery(tid, false);
    _pool.Post([life = _life, tid] {
      auto host = life->Enter();
      if (!host) return;
      const ZvSendResult r = host->Devices().SendToTarget(tid, kQuery, "ascii");
      if (!r.ok)
        ZvHost::DiagRun("媒体列表：查询 " + tid + " 失败 " + r.error);
      else if (!r.bytes.empty())
        host->Media().ApplyMediaList(tid, r.text, r.bytes);
    });
  }
}

void ZvMediaLists::NotifyMediaQuery(const std::string& targetId, bool manual) {
  auto lease = _life->Enter();
  if (!lease || !lease->onMediaQuery) return;
  // The queue dies with the host, so its items may hold the host.
  ZvHost* host = &*lease;
  host->PostMain([host, targetId, manual] {
    if (host->onMediaQuery) host->onMediaQuery(targetId, manual);
  });
}

void ZvMediaLists::ApplyMediaList(const std::string& targetId, const std::string& text, const std::string& raw) {
  auto lease = _life->Enter();
  if (!lease) return;
  std::shared_ptr<const ZvProject> project = lease->Project();
  if (!project) return;
  size_t total = 0;
  auto names = std::make_shared<const std::vector<std::string>>(ParseMediaList(text, raw, kMaxStoredNames, &total));
  std::vector<std::string> updated;
  {
    std::lock_guard lock(_table->mu);
    for (const ZvPage& page : project->pages)
      for (const ZvWidget& w : page.widgets)
        if (w.mediaGrid && w.suiteTargetId == targetId) {
          _table->lists[w.id] = names;
          updated.push_back(w.id);
        }
  }
  lease->LogLine("媒体列表：" + targetId + " 回了 " + std::to_string(total) + " 个媒体（更新 " +
                 std::to_string(updated.size()) + " 组）");
  if (total > names->size()) ZvLog::W("媒体列表：{0} 的列表只保留前 {1} 个", targetId, names->size());
  if (updated.empty()) ZvHost::DiagRun("媒体列表：工程里没有指向 " + targetId + " 的「Crendel 媒体」分组");
  ZvHost* host = &*lease;
  for (const std::string& id : updated)
    host->PostMain([host, id] {
      if (host->onMediaList) host->onMediaList(id);
    });
}

ZvMediaList ZvMediaLists::MediaOf(const std::string& widgetId) const {
  std::lock_guard lock(_table->mu);
  auto it = _table->lists.find(widgetId);
  return it == _table->lists.end() ? nullptr : it->second;
}

void ZvMediaLists::SendMedia(const std::string& widgetId, const std::string& mediaName) {
  auto lease = _life->Enter();
  if (!lease || mediaName.empty() || !lease->Project()) return;
  std::shared_ptr<const ZvWidget> trig = lease->FindWidgetById(widgetId);
  if (!trig) {
    ZvLog::W("媒体列表：找不到分组 " + widgetId);
    return;
  }
  if (trig->suiteTargetId.empty()) {
    lease->ToastMsg("「" + trig->name + "」还没选通讯目标（右侧「控制套件 → 通讯目标」）");
    return;
  }
  ZvAction send;
  send.kind = ZvActionKind::Send;
  send.kindText = "send";
  send.targetId = trig->suiteTargetId;
  send.data = mediaName;
  send.format = "ascii";
  ZvHost::DiagRun("媒体列表：点「" + mediaName + "」⇒ 发给 " + send.targetId);
  lease->RunActionsFrom({send}, 0, 0, trig, "");
}

std::vector<std::string> ZvMediaLists::ParseMediaList(std::string_view text, std::string_view raw, size_t maxNames,
                                                      size_t* total) {
  if (raw.empty()) raw = text;
  std::string decoded;
  if (IsValidUtf8(raw)) {
    decoded = platform::DecodeUtf8Lossy(raw);
  } else {
    auto gbk = GbkEnc();
    decoded = platform::DecodeUtf8OrFallback(raw, gbk.get());
  }
  std::vector<std::string> names;
  size_t count = 0;
  std::string_view rest = decoded;
  for (;;) {
    const size_t cut = rest.find('<');
    std::string_view name = Trim(rest.substr(0, cut));
    if (!name.empty() && count++ < maxNames) names.emplace_back(name);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (total) *total = count;
  return names;
}

bool ZvMediaLists::IsValidUtf8(std::string_view bytes) { return platform::HasUtf8Structure(bytes); }

std::shared_ptr<const platform::TextDecoder> ZvMediaLists::GbkEnc() {
  platform::GbkLookupResult r = platform::GbkEnc();
  if (r.firstUse && !r.decoder) ZvLog::W(kNoGbk);
  return r.decoder;
}
