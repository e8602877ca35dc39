// Widget events to action lists, the list runner with its delays, the page and tab guards, and
// the interpreter of every action kind.
#include "host/ZvActionEngine.h"

#include <algorithm>
#include <exception>

#include "devices/ZvDeviceControl.h"
#include "devices/ZvDeviceService.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "host/ZvLookup.h"
#include "host/ZvMediaSeam.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Scheduler.h"
#include "platform/text/Number.h"
#include "platform/text/Utf8.h"

using zvlookup::Ref;

namespace {

constexpr int kPageEnterMaxDepth = 3;
constexpr int kPageEnterMaxRuns = 8;
constexpr double kPageEnterWindowS = 2.0;

void Warn(const std::string& text) { ZvLog::W("{0}", text); }

// Length of a white-space character at the front of s (ASCII and the Unicode spaces), else 0.
size_t SpaceAt(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  static const char* const kSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\xA8",
                                        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* sp : kSpaces)
    if (s.starts_with(sp)) return std::char_traits<char>::length(sp);
  // U+2000..U+200A
  if (s.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(s[1]) == 0x80 &&
      static_cast<unsigned char>(s[2]) >= 0x80 && static_cast<unsigned char>(s[2]) <= 0x8A)
    return 3;
  return 0;
}

// Length of a white-space character ending s, else 0.
size_t SpaceBefore(std::string_view s) {
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
    if (SpaceAt(s.substr(s.size() - n)) == n) return n;
  return 0;
}

std::string Trim(std::string_view s) {
  while (size_t n = SpaceAt(s)) s.remove_prefix(n);
  while (size_t n = SpaceBefore(s)) s.remove_suffix(n);
  return std::string(s);
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The media command a widget name asks for; the first matching row decides.
std::string NameKeywordCommand(const std::string& name) {
  struct Row {
    std::string_view word;
    std::string_view also;
    std::string_view command;
  };
  static const Row kRows[] = {
      {"暂停", "", "pause"},     {"继续", "", "resume"},    {"重播", "", "replay"},  {"快进", "", "forward"},
      {"快退", "", "backward"},  {"音量", "+", "volup"},    {"音量", "", "voldown"}, {"静音", "", "mute"},
      {"上一个", "", "prev"},    {"下一个", "", "next"},    {"待机", "", "standby"}, {"首页", "", "pptfirst"},
      {"上一页", "", "pptprev"}, {"下一页", "", "pptnext"}, {"尾页", "", "pptlast"},
  };
  for (const Row& r : kRows)
    if (Contains(name, r.word) && (r.also.empty() || Contains(name, r.also))) return std::string(r.command);
  return {};
}

std::string FloatText(float v) { return platform::FormatInvariantFloat(v); }

std::string VisText(int v, const char* hide, const char* show) {
  if (v == 0) return "不变";
  return v < 0 ? hide : show;
}

// Decrements the page-enter depth on every way out.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

void ZvActionEngine::Spawn(ZvHost& host, int64_t delayMs, std::function<void(ZvHost&)> work) {
  if (host.Life()->Stopped()) return;
  auto item = [life = host.Life(), work = std::move(work)] {
    auto lease = life->Enter();
    if (!lease) return;
    try {
      work(*lease);
    } catch (const std::exception& e) {
      ZvLog::E("{0}", std::string("动作执行异常: ") + e.what());
    } catch (...) {
      ZvLog::E("{0}", "动作执行异常: unknown exception");
    }
  };
  if (delayMs > 0)
    host.Pool().PostAfter(delayMs, std::move(item));
  else
    host.Pool().Post(std::move(item));
}

// ---- events ----------------------------------------------------------------------------------

void ZvActionEngine::HandleLocalEvent(const std::string& widgetId, const std::string& eventName,
                                      const std::string& value) {
  auto project = _host.Project();
  if (!project) return;
  const ZvWidget* trigger = ZvLookup::FindWidget(*project, widgetId);
  if (!trigger) {
    Warn("本地事件：未知控件 " + widgetId);
    return;
  }
  if (eventName == "click") _host.PlayWidgetSound(trigger);

  const ActionList* list = ZvLookup::ActionsFor(*trigger, eventName);
  // An unnamed widget never borrows another widget's actions: decorations are often unnamed.
  if ((!list || list->empty()) && !Trim(trigger->name).empty()) {
    if (const ZvWidget* w = project->FirstNamedWithList(trigger->name, eventName, trigger->id)) {
      ZvHost::DiagRun("⚠ id 不一致，按名字兜底：" + trigger->name + " (" + trigger->id + " → " + w->id + ")");
      trigger = w;
      list = ZvLookup::ActionsFor(*w, eventName);
    }
  }

  if (list && !list->empty()) {
    if (trigger->bind.enable)
      _host.Devices().FreezeBind(trigger->id, ZvHost::NowMs() + std::max<int64_t>(500, trigger->pollMs));
    _host.LogLine("本地事件 " + trigger->name + "." + eventName + " -> " + std::to_string(list->size()) + " 个动作");
    RunActionsFrom(*list, 0, 0, Trigger(project, trigger), value);
    return;
  }
  NameFallback(*trigger, eventName, value);
}

std::shared_ptr<const ZvWidget> ZvActionEngine::PlayerFor(const ZvWidget& trigger) {
  if (!trigger.vxOwner.empty())
    if (auto owner = _host.FindWidgetById(trigger.vxOwner)) return owner;
  return _host.FirstVxPlayer();
}

void ZvActionEngine::NameFallback(const ZvWidget& trigger, const std::string& eventName, const std::string& value) {
  if (eventName == "click") {
    std::string name = Trim(trigger.name);
    std::string command = NameKeywordCommand(name);
    if (command.empty()) {
      ZvHost::DiagRun("兜底未命中名字：[" + name + "] len=" + std::to_string(platform::Utf16Length(name)));
      return;
    }
    auto player = PlayerFor(trigger);
    ZvHost::DiagRun("兜底名字命中：" + name + " → " + command + (player ? "" : "（但没找到 Vexlo）"));
    if (player) _host.Media().FireVxAct(*player, command, -1);
    return;
  }
  if (eventName == "change" && trigger.type == ZvWidgetType::Slider) {
    auto pct = platform::ParseDouble(value);
    if (!pct) return;
    if (auto player = PlayerFor(trigger)) _host.Media().FireVxAct(*player, "seek", *pct);
  }
}

// ---- the list runner and its guards ----------------------------------------------------------

void ZvActionEngine::RunActionsFrom(const ActionList& list, size_t start, int depth, const Trigger& trigger,
                                    const std::string& value) {
  for (size_t i = start; i < list.size(); ++i) {
    if (_host.Life()->Stopped()) return;
    const ZvAction& a = Ref(list[i]);
    if (a.kindText.empty()) continue;
    if (a.kind == ZvActionKind::Delay) {
      auto rest = std::make_shared<const ActionList>(list);
      size_t next = i + 1;
      Spawn(_host, std::max(0, a.delayMs), [rest, next, depth, trigger, value](ZvHost& host) {
        host.RunActionsFrom(*rest, next, depth, trigger, value);
      });
      return;
    }
    RunOneAction(a, depth, trigger, value);
  }
}

void ZvActionEngine::RunPageEnter(const ZvPage* page) {
  if (!page || page->onEnter.empty()) return;
  if (_pageEnterDepth >= kPageEnterMaxDepth) {
    Warn("页面进入事件：嵌套过深（≥3），忽略「" + page->name + "」（疑似页面互相跳转）");
    return;
  }
  double t = platform::GetClock().RealTime();
  if (_enterCountT0 < 0 || t - _enterCountT0 > kPageEnterWindowS) {
    _enterCount.clear();
    _enterCountT0 = t;
  }
  int n = _enterCount[page->id];
  if (n >= kPageEnterMaxRuns) {
    Warn("页面进入事件：「" + page->name + "」2 秒内已进入 " + std::to_string(n) + " 次，本轮忽略（疑似死循环）");
    return;
  }
  _enterCount[page->id] = n + 1;
  DepthGuard guard(_pageEnterDepth);
  ZvLog::I("{0}", "页面进入事件：" + page->name + "（" + std::to_string(page->onEnter.size()) + " 个动作）");
  RunActionsFrom(page->onEnter, 0, 0, nullptr, "");
}

void ZvActionEngine::RunTabActs(const ZvPage* page, const std::string& tabId) {
  if (!page || tabId.empty()) return;
  const ZvPageTab* tab = nullptr;
  for (const auto& t : page->tabs)
    if (Ref(t).id == tabId) {
      tab = &Ref(t);
      break;
    }
  if (!tab || tab->acts.empty()) return;
  if (_pageEnterDepth >= kPageEnterMaxDepth) {
    Warn("标签事件：嵌套过深（≥3），忽略「" + tab->title + "」");
    return;
  }
  DepthGuard guard(_pageEnterDepth);
  ZvLog::I("{0}",
           "标签事件：" + page->name + " / " + tab->title + "（" + std::to_string(tab->acts.size()) + " 个动作）");
  RunActionsFrom(tab->acts, 0, 0, nullptr, "");
}

void ZvActionEngine::UiBack() {
  if (_host._popupStack.empty()) return;
  _host._popupStack.pop_back();
  if (_host.onClosePopup) _host.onClosePopup();
}

void ZvActionEngine::BackOnMain() {
  if (!_host.Project()) return;
  _host._popupStack.clear();
  _host.SetCurrentPageId(_host.HomePageId());
  if (_host.onGotoPage) _host.onGotoPage(_host.CurrentPageId);
}

// ---- the interpreter -------------------------------------------------------------------------

const ZvActionEngine::KindTable& ZvActionEngine::Interpreters() {
  using K = ZvActionKind;
  static const KindTable table = [] {
    KindTable t{};
    auto set = [&t](K kind, Interpret run) { t[static_cast<size_t>(kind)] = run; };
    set(K::Goto, [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string&) { e.Goto(a); });
    set(K::Back, [](ZvActionEngine& e, const ZvAction&, int, const Trigger&, const std::string&) { e.Back(); });
    set(K::Home, [](ZvActionEngine& e, const ZvAction&, int, const Trigger&, const std::string&) { e.Home(); });
    set(K::Send, [](ZvActionEngine& e, const ZvAction& a, int, const Trigger& trigger, const std::string& value) {
      e.Send(a, trigger, value);
    });
    set(K::Var, [](ZvActionEngine&, const ZvAction&, int, const Trigger&, const std::string&) {});
    const Interpret media = [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string& value) {
      e.MediaControl(a, value);
    };
    set(K::VxCtl, media);
    set(K::VxSeek, media);
    set(K::Pjlink, [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string&) { e.Pjlink(a); });
    set(K::SysCtl, [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string&) { e.SysCtl(a); });
    set(K::Run,
        [](ZvActionEngine& e, const ZvAction& a, int depth, const Trigger&, const std::string&) { e.Run(a, depth); });
    set(K::RunSet, [](ZvActionEngine& e, const ZvAction& a, int depth, const Trigger&, const std::string&) {
      e.RunSet(a, depth);
    });
    set(K::Echo, [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string&) { e.Echo(a); });
    set(K::SetWidget,
        [](ZvActionEngine& e, const ZvAction& a, int, const Trigger&, const std::string&) { e.SetWidget(a); });
    return t;
  }();
  return table;
}

void ZvActionEngine::RunOneAction(const ZvAction& a, int depth, const Trigger& trigger, const std::string& value) {
  // "delay" and "start" belong to the list and command-set runners; here they are unknown too.
  if (Interpret run = Interpreters()[static_cast<size_t>(a.kind)]) return run(*this, a, depth, trigger, value);
  ZvHost::DiagRun("未知动作类型 '" + a.kindText +
                  "'（已忽略）—— 通常是 **pad 上的 APK 版本过旧**，认不得新版编辑器配置的动作，请重新安装最新 APK");
}

// Main-queue items run only inside this host's Tick, so they may use the host and the engine.

void ZvActionEngine::Goto(const ZvAction& a) {
  if (a.pageId.empty()) return;
  std::string id = a.pageId;
  if (_host.IsOverlayPage(id)) {
    _host.PostMain([this, id] {
      auto& stack = _host._popupStack;
      bool open = std::find(stack.begin(), stack.end(), id) != stack.end();
      if (!open && stack.size() >= ZvHost::kMaxPopups) {
        ZvHost::DiagRun("弹窗层数已到上限（" + std::to_string(ZvHost::kMaxPopups) + "），已忽略");
        return;
      }
      // The stack gains the id when the panel reports the layer open.
      if (_host.onOpenPopup) _host.onOpenPopup(id);
    });
    return;
  }
  _host.PostMain([this, id] {
    _host._popupStack.clear();
    _host.SetCurrentPageId(id);
    if (_host.onGotoPage) _host.onGotoPage(id);
  });
}

void ZvActionEngine::Back() {
  _host.PostMain([this] {
    if (_host._popupStack.empty()) return BackOnMain();
    _host._popupStack.pop_back();
    if (_host.onClosePopup) _host.onClosePopup();
  });
}

void ZvActionEngine::Home() {
  _host.PostMain([this] {
    std::string id = _host.HomePageId();
    _host._popupStack.clear();
    _host.SetCurrentPageId(id);
    if (_host.onGotoPage) _host.onGotoPage(id);
  });
}

void ZvActionEngine::Send(const ZvAction& a, const Trigger& trigger, const std::string& valueText) {
  std::string value = valueText;
  if (a.valuePercent && trigger && !value.empty()) {
    float max = trigger->maxValue;
    if (_host.onGetMaxValue) max = _host.onGetMaxValue(trigger->id, trigger->maxValue);
    std::string percent;
    if (ZvDeviceControl::ValueToPercent(value, trigger->minValue, max, &percent)) {
      ZvHost::DiagRun("固定 0~100：按「" + trigger->name + "」量程 " + FloatText(trigger->minValue) + "~" +
                      FloatText(max) + " 换算 " + value + " ⇒ " + percent);
      value = percent;
    }
  }
  std::string command = ZvDeviceControl::SubstValue(a.data, value);
  _host.Devices().RegisterBindWait(a.targetId);
  Spawn(_host, 0, [target = a.targetId, command, format = a.format](ZvHost& host) {
    ZvDeviceService& d = host.Devices();
    bool media = command == "GetMedia";
    if (media) host.Media().NotifyMediaQuery(target, true);
    ZvSendResult r = d.SendToTarget(target, command, format);
    if (r.ok && !r.bytes.empty()) {
      if (media)
        host.Media().ApplyMediaList(target, r.text, r.bytes);
      else
        d.OnDeviceData(target, r.text, r.bytes);
    }
    if (r.ok)
      ZvHost::DiagRun("指令已发送 " + target + " data='" + command + "' fmt=" + format +
                      (r.text.empty() ? "（无回复）" : "  回复=" + ZvLog::Quote(r.text)));
    else
      ZvHost::DiagRun("指令失败 " + target + " data='" + command + "': " + r.error);
  });
}

void ZvActionEngine::MediaControl(const ZvAction& a, const std::string& value) {
  auto owner = a.vxOwner.empty() ? nullptr : _host.FindWidgetById(a.vxOwner);
  if (!owner) {
    ZvHost::DiagRun("播控：找不到 Vexlo（vxOw2=" + a.vxOwner + "）");
    return;
  }
  std::string base = _host.Media().VxBaseUrlOf(*owner);
  if (base.empty()) {
    ZvHost::DiagRun("播控：播控端没配 IP/端口");
    return;
  }
  bool seek = a.kind == ZvActionKind::VxSeek;
  std::string command = a.vxAct;
  double pct = a.vxSeekPct;
  if (auto v = platform::ParseDouble(value)) pct = *v;
  pct = std::clamp(pct, 0.0, 100.0);
  std::string what = seek ? "seek " + platform::FormatNumber(pct, "0.0") + "%" : command;
  if (owner->IsQz()) {
    Spawn(_host, 0, [base, seek, command, pct](ZvHost& host) { host.Media().QzCommandTask(base, seek, command, pct); });
    ZvHost::DiagRun("Qzora → " + base + " " + what);
    return;
  }
  int win = _host.VxWinOf(owner.get());
  Spawn(_host, 0,
        [base, win, seek, command, pct](ZvHost& host) { host.Media().VxCommandTask(base, win, seek, command, pct); });
  ZvHost::DiagRun("播控 → " + base + " win=" + std::to_string(win) + " " + what);
}

void ZvActionEngine::Pjlink(const ZvAction& a) {
  if (a.pjIp.empty()) {
    Warn("PJlink：未填 IP（已跳过）");
    return;
  }
  Spawn(_host, 0, [ip = a.pjIp, pwd = a.pjPwd, on = a.pjOn](ZvHost& host) {
    platform::Result<std::string> r = host.Devices().PjlinkSetPower(ip, pwd, on);
    std::string label = "PJlink " + ip + " → " + (on ? "开机" : "关机");
    if (r)
      host.LogLine(label + "：" + (r->empty() ? std::string("OK") : *r));
    else
      Warn(label + " 失败：" + r.Err().text + " | 应答: " + r.Err().reply);
  });
}

void ZvActionEngine::SysCtl(const ZvAction& a) {
  if (a.sysIp.empty()) {
    Warn("系统控制：未填目标 IP（已跳过）");
    return;
  }
  if (a.sysOp == "wake") {
    if (a.sysMac.empty()) {
      Warn("开机/唤醒：未填 MAC（已跳过）");
      return;
    }
    Spawn(_host, 0, [mac = a.sysMac, ip = a.sysIp](ZvHost& host) { host.Devices().WakeOnLan(mac, ip, "开机唤醒"); });
    return;
  }
  const auto& ops = ZvDeviceControl::kSysOps;
  if (std::find(ops.begin(), ops.end(), a.sysOp) == ops.end()) {
    Warn("系统控制：未选择操作（已跳过）");
    return;
  }
  Spawn(_host, 0, [ip = a.sysIp, op = a.sysOp, step = a.sysStep](ZvHost& host) {
    platform::Result<std::string> r = host.Devices().SysCtlSend(ip, op, step);
    std::string label = "系统控制 " + ip + " → " + ZvDeviceControl::SysOpName(op);
    if (r)
      host.LogLine(label + "：" + (r->empty() ? std::string("已执行") : *r));
    else
      Warn(label + " 失败：" + r.Err().text);
  });
}

void ZvActionEngine::Run(const ZvAction& a, int depth) {
  if (a.runTargets.empty()) {
    ZvHost::DiagRun("执行按钮：没有选择任何按钮（跳过）");
    return;
  }
  if (depth >= ZvHost::kRunMaxDepth) {
    ZvHost::DiagRun("执行按钮：嵌套层级过深（疑似循环引用），已忽略");
    return;
  }
  std::vector<ZvRunTarget> copy;
  for (const auto& t : a.runTargets) copy.push_back(Ref(t));
  auto targets = std::make_shared<const std::vector<ZvRunTarget>>(std::move(copy));
  Spawn(_host, 0, [targets, depth](ZvHost& host) { host._engine->RunTargets(targets, 0, depth + 1, false); });
}

void ZvActionEngine::RunTargets(std::shared_ptr<const std::vector<ZvRunTarget>> targets, size_t i, int depth,
                                bool waited) {
  for (; i < targets->size(); ++i, waited = false) {
    if (_host.Life()->Stopped()) return;
    const ZvRunTarget& t = (*targets)[i];
    if (t.delayMs > 0 && !waited) {
      // The pause runs on the timer; the rest of the targets continue after it, in order.
      Spawn(_host, t.delayMs, [targets, i, depth](ZvHost& host) { host._engine->RunTargets(targets, i, depth, true); });
      return;
    }
    auto list = _host.ClickActionsOf(t.page, t.widget);
    if (!list || list->empty()) {
      ZvHost::DiagRun("执行按钮 —— 目标「" + t.widget + "」不存在或没有点击动作（已跳过）");
      continue;
    }
    std::string line = "执行按钮 ⇒ 调用「" + t.widget + "」的点击动作（" + std::to_string(list->size()) + " 个）：";
    for (const auto& ap : *list) {
      const ZvAction& x = Ref(ap);
      line += x.kindText;
      if (x.kind == ZvActionKind::Send) line += "(→" + x.targetId + " '" + x.data + "')";
      line += " ";
    }
    ZvHost::DiagRun(line);
    _host.RunActions(list.get(), depth, nullptr, "");
  }
}

void ZvActionEngine::RunSet(const ZvAction& a, int depth) {
  if (a.cmdSetId.empty()) {
    ZvHost::DiagRun("执行指令集：没有选择指令集（跳过）");
    return;
  }
  if (depth >= ZvHost::kRunMaxDepth) {
    ZvHost::DiagRun("执行指令集：嵌套层级过深（疑似循环引用），已忽略");
    return;
  }
  std::string group = a.cmdGroupId;
  std::string node = group.empty() ? a.cmdNodeId : std::string();
  bool single = !node.empty();
  if (!group.empty())
    ZvHost::DiagRun("执行指令集 ⇒ " + a.cmdSetId + "（只执行分组 " + group + "，只走组内连线）");
  else if (single)
    ZvHost::DiagRun("执行指令集 ⇒ " + a.cmdSetId + "（只执行指定节点 " + node + "）");
  else
    ZvHost::DiagRun("执行指令集 ⇒ " + a.cmdSetId + "（从入口开始往后延续）");
  Spawn(_host, 0, [set = a.cmdSetId, node, depth, single, group](ZvHost& host) {
    host.StepCmdSet(set, node, depth + 1, single, group);
  });
}

void ZvActionEngine::Echo(const ZvAction& a) {
  int quality = a.echoQuality, fps = a.echoMaxFps;
  if (!a.echoWidgetId.empty()) {
    _host.PostMain([this, widget = a.echoWidgetId, src = a.echoClientId, off = a.echoCmd == "close", quality, fps] {
      ZvEchoRouter& echo = _host.Echo();
      echo.SetOverride(widget, ZvHost::EchoOv{src, off, quality, fps});
      _host.LogLine("回显窗 " + widget + " -> " + (off ? std::string("关闭") : "换源 " + src));
      echo.SendEchoCmd(!off, widget, src, quality, fps);
      if (_host.onEchoChanged) _host.onEchoChanged(widget);
    });
    return;
  }
  _host.PostMain([this, cmd = a.echoCmd.empty() ? std::string("toggle") : a.echoCmd, quality, fps] {
    ZvEchoRouter& echo = _host.Echo();
    bool on = cmd == "open" ? true : cmd == "close" ? false : !echo.EchoViewOn();
    echo.SetEchoViewOn(on);
    _host.SaveSettings();
    echo.SendEchoCmd(on, "", "", quality, fps);
    _host.LogLine(std::string("回显画面 -> ") + (on ? "开" : "关"));
  });
}

void ZvActionEngine::SetWidget(const ZvAction& a) {
  if (a.swTarget.empty()) {
    ZvHost::DiagRun("设置控件：**没有选择目标控件**（这一条跳过）");
    return;
  }
  std::string target = a.swTarget;
  int vis = a.swVis, en = a.swEn;
  _host.PostMain([this, target, vis, en] {
    if (_host.onSetWidget) _host.onSetWidget(target, vis, en);
  });
  if (!a.swTab.empty()) {
    _host.PostMain([this, target, tab = a.swTab] {
      if (_host.onSetTab) _host.onSetTab(target, tab);
    });
    ZvHost::DiagRun("设置控件 " + target + " → 切到标签 " + a.swTab);
  }
  ZvHost::DiagRun("设置控件 " + target + " → 显示" + VisText(vis, "隐藏", "显示") + " / 可用" +
                  VisText(en, "不可用", "可用"));
}
