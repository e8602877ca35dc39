// Reply hand-off: every widget bound to the answering target is matched or read, then queued.
#include "devices/ZvDeviceCore.h"

#include "devices/ZvDeviceHost.h"
#include "devices/ZvPing.h"
#include "devices/ZvPollProbes.h"
#include "devices/ZvReadValue.h"
#include "devices/ZvReplyMatch.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/text/Number.h"

ZvDeviceCore::ZvDeviceCore(std::shared_ptr<ZvDeviceHost> host)
    : _host(std::move(host)),
      _pingPrograms(std::make_shared<ZvPingPrograms>()),
      _probes(std::make_shared<ZvNoProbes>()) {}

void ZvDeviceCore::Stop() {
  _stopped = true;
  _pingPrograms->Stop();
}

void ZvDeviceCore::ReportSilence(const ZvWidget& w) {
  const auto& b = w.bind;
  if (b.mode == "read")
    ApplyReadState(w, ZvReadLook{"", b.readNoReplyColor, false, 0, false, 0});
  else
    ApplyBindState(w, false);
  if (_silenceLogged.InsertIfAbsent(w.id, true))
    _host->LogLine("状态轮询无应答：控件「" + w.name + "」（通讯目标 " + b.sourceTargetId + "）");
}

zv_devices_detail::ConcurrentMap<bool>& ZvDeviceCore::PingLast() {
  static auto* map = new zv_devices_detail::ConcurrentMap<bool>;  // lives as long as the app
  return *map;
}

void ZvDeviceCore::SetProbes(std::shared_ptr<ZvPollProbes> probes) {
  std::lock_guard lock(_probesLock);
  _probes = probes ? std::move(probes) : std::make_shared<ZvNoProbes>();
}

std::shared_ptr<ZvPollProbes> ZvDeviceCore::Probes() const {
  std::lock_guard lock(_probesLock);
  return _probes;
}

ZvSendResult ZvDeviceCore::SendToTarget(const std::string& targetId, const std::string& command,
                                        const std::string& format) {
  auto project = _host->Project();  // read once: the exchange keeps this project alive
  return ZvDeviceTransport::SendToTarget(project.get(), targetId, command, format, _host->PersistentDataDir());
}

void ZvDeviceCore::ApplyBindState(const ZvWidget& w, bool hit) {
  int64_t until = 0;
  if (_bindFreezeUntil.TryGet(w.id, &until) && _host->NowMs() < until) return;
  const auto& b = w.bind;
  if (hit)
    _host->ApplyStateOnMain(w.id, ZvStateLook{true, b.onTrueText, b.onTrueFill, b.onTrueImage});
  else
    _host->ApplyStateOnMain(w.id, ZvStateLook{false, b.onFalseText, b.onFalseFill, b.onFalseImage});
}

void ZvDeviceCore::ApplyReadState(const ZvWidget& w, ZvReadLook look) {
  int64_t until = 0;
  if (_bindFreezeUntil.TryGet(w.id, &until) && _host->NowMs() < until) return;
  _host->ApplyReadOnMain(w.id, std::move(look));
}

void ZvDeviceCore::OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) {
  auto project = _host->Project();
  if (!project) return;
  _devRecvAt.Set(targetId, _host->NowMs());
  const std::string& raw = bytes.empty() ? text : bytes;
  const ZvReplyForms forms(text, raw);
  const bool anySilent = _silenceLogged.Size() > 0;  // usually none: no lookup per widget then
  for (const auto& page : project->pages) {
    for (const auto& w : page.widgets) {
      const auto& b = w.bind;
      if (!b.enable || b.sourceTargetId != targetId) continue;
      if (anySilent) _silenceLogged.Erase(w.id);
      if (b.mode != "read") {
        bool hit = ZvReplyMatch::MatchRule(b.matchMode, b.matchValue, forms);
        ApplyBindState(w, hit);
        _host->LogLine("状态回读 " + w.name + "  " + (hit ? "命中" : "未命中"));
        continue;
      }
      ZvReadSpec how;
      how.hexConv = b.readHexConv;
      how.readKey = b.readKey;
      how.readSpanKey = b.readSpanKey;
      how.readRegex = b.readRegex;
      how.readMin = b.readMin;
      how.readMax = b.readMax;
      how.invert = b.readInvert;
      how.readInt = b.readInt;
      how.wantNumber = w.type == ZvWidgetType::Slider || w.type == ZvWidgetType::Progress;
      how.ctlMin = w.minValue;
      how.ctlMax = w.maxValue;
      ZvReadResult r = ZvReadValue::ResolveReadValue(text, raw, how);
      ApplyReadState(w, ZvReadLook{r.text, "", r.hasVal, r.val, r.hasSpan, r.span});
      // A long reply is quoted by its head and its length: the log never holds a whole body.
      std::string line = "数据读取 " + w.name + " = " + ZvLog::Quote(r.text);
      if (r.hasVal) line += "  ⇒ 驱动位置 " + platform::FormatNumber(r.val, "0.##", 7);
      if (r.hasSpan)
        line += "  量程=" + platform::FormatNumber(r.span, "0.##", 7);
      else if (!b.readSpanKey.empty())
        line += "   ⚠「量程来源」本条应答里没匹配到（回落成控件设计上限）！";
      _host->LogLine(line);
    }
  }
}
