// Turns widget events, page entries and tab taps into runs of action lists, and runs each action.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ZvAction.h"

struct ZvPage;
struct ZvRunTarget;
struct ZvWidget;
class ZvHost;

class ZvActionEngine {
 public:
  using ActionList = std::vector<ZvAction>;
  using Trigger = std::shared_ptr<const ZvWidget>;

  explicit ZvActionEngine(ZvHost& host) : _host(host) {}

  void HandleLocalEvent(const std::string& widgetId, const std::string& eventName, const std::string& value);
  void RunActionsFrom(const ActionList& list, size_t start, int depth, const Trigger& trigger,
                      const std::string& value);
  void RunPageEnter(const ZvPage* page);
  void RunTabActs(const ZvPage* page, const std::string& tabId);
  void UiBack();
  void BackOnMain();
  void RunOneAction(const ZvAction& action, int depth, const Trigger& trigger, const std::string& value);

  // Runs `work` on the pool after delayMs (now when <= 0), while the host runs; failures are
  // caught and logged. The work must reach the host only through the reference it is given.
  static void Spawn(ZvHost& host, int64_t delayMs, std::function<void(ZvHost&)> work);

 private:
  // The interpreter of each action kind; empty for the kinds it does not run.
  using Interpret = void (*)(ZvActionEngine&, const ZvAction&, int depth, const Trigger&, const std::string& value);
  using KindTable = std::array<Interpret, kZvActionKindCount>;
  static const KindTable& Interpreters();

  void NameFallback(const ZvWidget& trigger, const std::string& eventName, const std::string& value);
  std::shared_ptr<const ZvWidget> PlayerFor(const ZvWidget& trigger);

  void Goto(const ZvAction& a);
  void Back();
  void Home();
  void Send(const ZvAction& a, const Trigger& trigger, const std::string& value);
  void MediaControl(const ZvAction& a, const std::string& value);
  void Pjlink(const ZvAction& a);
  void SysCtl(const ZvAction& a);
  void Run(const ZvAction& a, int depth);
  void RunSet(const ZvAction& a, int depth);
  void Echo(const ZvAction& a);
  void SetWidget(const ZvAction& a);
  // Runs the click lists of run targets from index i on a worker; `waited` once i's pause is over.
  void RunTargets(std::shared_ptr<const std::vector<ZvRunTarget>> targets, size_t i, int depth, bool waited);

  ZvHost& _host;
  int _pageEnterDepth = 0;
  std::map<std::string, int> _enterCount;
  double _enterCountT0 = -1;
};
