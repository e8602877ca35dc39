// The command-set runner: entry, node and group modes, edges with delays, and the bounds that
// keep a branching or undelayed cycle from piling up work.
#include "host/ZvCmdSetRunner.h"

#include <algorithm>

#include "host/ZvActionEngine.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "host/ZvLookup.h"
#include "model/ZvProject.h"

using zvlookup::Ref;

namespace {

// Uncounts a step when the last copy of its item goes, run or dropped.
struct InflightToken {
  std::shared_ptr<std::atomic<int>> counter;
  explicit InflightToken(std::shared_ptr<std::atomic<int>> c) : counter(std::move(c)) { ++*counter; }
  ~InflightToken() { --*counter; }
};

}  // namespace

void ZvCmdSetRunner::StepCmdSet(const std::string& setId, const std::string& nodeId, int depth, bool single,
                                const std::string& groupId, int undelayed) {
  InflightToken token(_inflight);
  StepCmdSetCore(StepArgs{setId, nodeId, depth, single, groupId, undelayed});
}

void ZvCmdSetRunner::Schedule(int64_t delayMs, StepArgs s) {
  auto token = std::make_shared<InflightToken>(_inflight);
  ZvActionEngine::Spawn(_host, delayMs,
                        [s = std::move(s), token](ZvHost& host) mutable { host._cmdSets->StepCmdSetCore(s); });
}

void ZvCmdSetRunner::StepCmdSetCore(const StepArgs& s) {
  auto project = _host.Project();
  const ZvCmdSet* set = project ? ZvLookup::FindCmdSet(*project, s.setId) : nullptr;
  if (!set) {
    ZvHost::DiagRun("执行指令集：找不到指令集（" + s.setId + "，可能已删除）");
    return;
  }
  const std::string S = "执行指令集「" + set->name;

  if (!s.groupId.empty() && s.nodeId.empty()) {
    const ZvInstrGroup* group = set->FindGroup(s.groupId);
    if (!group) {
      ZvHost::DiagRun(S + "」：分组 " + s.groupId + " 已不存在（跳过）");
      return;
    }
    auto entries = set->GroupEntryNodes(s.groupId);
    if (entries.empty()) {
      ZvHost::DiagRun(S + "」· 分组「" + group->name + "」：组内没有起点节点（组内连线成环，或成员之间没连线）");
      return;
    }
    ZvHost::DiagRun(S + "」· 分组「" + group->name + "」：" + std::to_string(entries.size()) + " 个起点，只走组内连线");
    for (const auto& entry : entries) Schedule(0, StepArgs{s.setId, entry, s.depth, false, s.groupId, s.undelayed + 1});
    return;
  }

  const ZvInstrNode* node = nullptr;
  if (s.nodeId.empty()) {
    for (const auto& n : set->nodes)
      if (Ref(n).act.kind == ZvActionKind::Start) {
        node = &Ref(n);
        break;
      }
    if (!node) {
      ZvHost::DiagRun(S + "」：没有入口节点，流程无法开始");
      return;
    }
  } else {
    node = set->FindNode(s.nodeId);
    if (!node) {
      ZvHost::DiagRun(S + "」：节点 " + s.nodeId + " 已不存在（跳过）");
      return;
    }
  }

  const ZvAction& act = node->act;
  if (act.kind == ZvActionKind::Start) {
    ZvHost::DiagRun(S + "」：进入入口，开始往后延续");
  } else if (act.kind == ZvActionKind::RunSet && act.cmdSetId == set->id) {
    ZvHost::DiagRun(S + "」：节点指向它自己（自递归，已跳过）");
  } else {
    ZvHost::DiagRun(S + "」· 节点「" + (node->title.empty() ? act.kindText : node->title) + "」：" + act.kindText);
    _host.RunOneAction(act, s.depth, nullptr, "");
  }

  if (s.single) {
    ZvHost::DiagRun(S + "」：只执行指定节点 ⇒ 不沿连线往后延续");
    return;
  }

  bool any = false;
  for (const auto& ep : set->edges) {
    const ZvInstrEdge& e = Ref(ep);
    if (e.from != node->id) continue;
    if (!s.groupId.empty() && !set->IsInnerEdge(&e, s.groupId)) continue;
    any = true;
    if (_inflight->load() > ZvHost::kCsMaxInflight) {
      ZvHost::DiagRun(S + "」：在途步数过多（疑似振荡/指数分支），已丢弃这条分支");
      continue;
    }
    int delay = std::max(0, e.delayMs);
    int undelayed = delay > 0 ? 0 : s.undelayed + 1;
    if (undelayed > kMaxUndelayedSteps) {
      ZvHost::DiagRun(S + "」：连续 " + std::to_string(kMaxUndelayedSteps) +
                      " 步之间没有延时（疑似零延时死循环），本条流程已停止");
      continue;
    }
    Schedule(delay, StepArgs{s.setId, e.to, s.depth, false, s.groupId, undelayed});
  }
  if (!any) ZvHost::DiagRun(S + "」：节点之后没有连线 ⇒ 本条流程结束");
}
