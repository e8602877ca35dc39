// The boot of a media-player panel and its retry loop.
#include "media/view/ZvVxBoot.h"

#include <utility>

#include "media/stream/ZvVxBridge.h"
#include "media/stream/ZvVxRequests.h"
#include "media/view/ZvThumbMarks.h"
#include "media/view/ZvVxLibrary.h"
#include "media/view/ZvVxPanels.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

using platform::UiWait;

namespace {

// One boot run: the panel, its address, the media path in use and where the run reports.
struct Run {
  // Holding the record keeps W() usable in replies that arrive long after the boot began.
  std::shared_ptr<WidgetUI> ui;
  std::string base, path;
  ZvVxBoot::Done done;

  const ZvWidget& W() const { return *ui->def; }
  void Stat(ZvVxPanels& p, const std::string& msg) const { p.VxStat(msg, W().id); }
  // Ends the run: shows the reason and reports false. Callers return at once, so that done is not
  // called a second time.
  void Fail(ZvVxPanels& p, const std::string& msg) const {
    Stat(p, msg);
    done(false);
  }
};
using RunRef = std::shared_ptr<const Run>;

// Expects a reply that begins with kErr, which callers establish with IsErr; substr would throw on
// a text shorter than the marker.
std::string AfterErr(const std::string& reply) { return reply.substr(std::string(ZvVxReply::kErr).size()); }

// The second form is searched in the raw text and needs both pieces, so an ordinary refusal that
// does not speak of logging in is not taken for a login demand.
bool AsksLogin(const std::string& reply) {
  return reply == ZvVxReply::kNeedLogin ||
         (reply.find("\"ok\":false") != std::string::npos && reply.find("登录") != std::string::npos);
}

// A member that is an array, moved out of its document; none otherwise.
std::shared_ptr<Json> TakeArray(Json& doc, const char* key) {
  // The move leaves a null in the document, so a key can be taken once. The shared pointer lets
  // later callbacks hold a long list without copying it.
  if (!doc.is_object()) return nullptr;
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return nullptr;
  return std::make_shared<Json>(std::move(*it));
}

// Fills the panel's lists and clears the status line. It does not report the result; both callers
// call done(true) afterwards. groups may be null here, files may not.
void Finish(ZvVxPanels& p, const RunRef& run, const std::shared_ptr<Json>& files, const std::shared_ptr<Json>& groups) {
  ZvVxLibrary& lib = p.Library();
  // No media-list query reaches these servers: a boot that got through is when the server's
  // failed thumbnails are tried again, by the cards built next.
  p.ThumbMarks().ClearFailedThumbs(run->base + "/");
  lib.BuildVxFileList(run->ui, run->base, files.get());
  lib.BuildVxKindBar(run->ui, run->base, groups.get());
  lib.BuildVxWinDrop(run->ui, run->base);
  run->Stat(p, "");
}

// Last step of the boot: asks for the window list, then finishes. This reply cannot fail the run;
// if it has no non-empty "windows" array, the ids and names already held stay.
void VxWindows(ZvVxPanels& p, const RunRef& run, std::shared_ptr<Json> files, std::shared_ptr<Json> groups) {
  const ZvVxRt& rt = p.State().VxRtOf(run->W());
  p.RequestJson(run->base + ZvVxRequests::VxStatePath(rt.win), "", run->W().id,
                [run, files, groups](ZvVxPanels& p, const std::string&, Json* j) {
                  ZvVxRt& r = p.State().VxRtOf(run->W());
                  // The default iterator is only a filler. The condition below tests j first, so
                  // it is never compared with a real one.
                  auto wins = j && j->is_object() ? j->find("windows") : Json::iterator();
                  if (j && j->is_object() && wins != j->end() && wins->is_array() && !wins->empty()) {
                    r.winIds.clear();
                    r.winNames.clear();
                    // Counts every element, skipped ones too, because it stands in for a missing
                    // id. A list of {"id":7}, "x" and {} gives the ids 7 and 3.
                    int pos = 0;
                    for (const Json& e : *wins) {
                      ++pos;
                      if (!e.is_object()) continue;
                      auto id = e.find("id");
                      const bool hasId = id != e.end() && id->is_number();
                      // The clamp keeps the number inside the range of int, where the conversion
                      // is defined. An id and a name are pushed together, so the two lists stay
                      // parallel.
                      r.winIds.push_back(hasId ? static_cast<int>(std::clamp(id->get<double>(), -1.0e9, 1.0e9)) : pos);
                      r.winNames.push_back(ZvVxState::TextOf(e, "name"));
                    }
                  }
                  Finish(p, run, files, groups);
                  run->done(true);
                });
}

// Checks the media reply and settles which group is shown. "files" is required; "groups" may be
// absent.
void VxMediaReply(ZvVxPanels& p, const RunRef& run, const std::string& reply, Json* doc) {
  if (ZvVxReply::IsErr(reply)) return run->Fail(p, "连不上服务器：" + AfterErr(reply));
  // Takes the place of a missing document: it is no object, so both takes give null and the run
  // ends with the format message.
  Json none;
  Json& j = doc ? *doc : none;
  std::shared_ptr<Json> files = TakeArray(j, "files");
  std::shared_ptr<Json> groups = TakeArray(j, "groups");
  if (!files) return run->Fail(p, "返回格式不对：" + ZvVxText::Utf16Prefix(reply, 40));

  ZvVxRt& rt = p.State().VxRtOf(run->W());
  bool known = false;
  if (groups)
    for (const Json& g : *groups) known = known || (g.is_string() && g.get<std::string>() == rt.group);
  // Goes straight on unless kind is 2 and the server sent groups that do not include the panel's.
  if (rt.kind != 2 || !groups || groups->empty() || known) return VxWindows(p, run, files, groups);

  // The panel's group is not among the server's: the first one is shown instead.
  const Json& first = groups->front();
  // Written to the panel's state before the path is built, so the new request asks for this group.
  // With "A" stored and "B", "C" offered, "B" is stored and fetched; a first element that is not a
  // string stores "".
  rt.group = first.is_string() ? first.get<std::string>() : std::string();
  p.RequestJson(run->base + ZvVxRequests::VxMediaPath(rt), "", run->W().id,
                [run, files, groups](ZvVxPanels& p, const std::string&, Json* j2) {
                  // An unusable second reply falls back on the lists of the first.
                  if (!j2 || !j2->is_object()) return VxWindows(p, run, files, groups);
                  std::shared_ptr<Json> files2 = TakeArray(*j2, "files");
                  // An object without "files" shows an empty list, not the old group's files. The
                  // group is not checked again, so there is at most one extra request.
                  VxWindows(p, run, files2 ? files2 : std::make_shared<Json>(Json::array()), TakeArray(*j2, "groups"));
                });
}

// Logs in with the widget's account, then repeats the media request that was refused.
void VxLogin(ZvVxPanels& p, const RunRef& run) {
  const ZvWidget& w = run->W();
  if (w.vxUser.empty()) return run->Fail(p, "服务要求登录，但属性栏没填账号/密码");
  run->Stat(p, "登录中…");
  p.RequestJson(run->base + ZvVxRequests::kVxLoginPath, ZvVxRequests::VxLoginBody(w.vxUser, w.vxPass), w.id,
                [run](ZvVxPanels& p, const std::string& reply, Json* j) {
                  if (ZvVxReply::IsErr(reply)) return run->Fail(p, "登录请求失败：" + AfterErr(reply));
                  if (reply.find("\"ok\":true") != std::string::npos) {
                    run->Stat(p, "拉取媒体…");
                    // The answer goes directly to VxMediaReply, without the login test, so a
                    // server that keeps asking cannot make the run log in over and over.
                    p.RequestJson(run->base + run->path, "", run->W().id,
                                  [run](ZvVxPanels& p, const std::string& media, Json* doc) {
                                    VxMediaReply(p, run, media, doc);
                                  });
                    return;
                  }
                  std::string why;
                  if (j && j->is_object()) {
                    // A text error is shown as it is and any other value as its JSON; an absent or
                    // null one leaves why empty, which selects the general message.
                    if (auto e = j->find("error"); e != j->end() && !e->is_null())
                      why = e->is_string() ? e->get<std::string>() : ZvJson::Dump(*e);
                  }
                  run->Fail(p, why.empty() ? "登录失败" : why);
                });
}

}  // namespace

ZvVxBoot::~ZvVxBoot() {
  for (const auto& [id, loop] : _vxRetryCo) _p.Canvas().Routines().Cancel(loop.routine);
}

void ZvVxBoot::VxBoot(const std::shared_ptr<WidgetUI>& ui) {
  // The callback may run after the panels object is gone, so it holds a handle and looks it up,
  // not this.
  const ZvVxPanels::Handle h = _p.Self();
  VxBootCore(ui, [h, ui](bool ok) {
    ZvVxPanels* p = h.Get();
    if (!p) return;
    // Success stops a retry loop that may be running for the panel; failure makes sure there is
    // one.
    if (ok)
      p->Boot().CancelVxBootRetry(ui->Id());
    else
      p->Boot().EnsureVxBootRetry(ui);
  });
}

// Runs one attempt as a chain of requests, each started from the reply to the one before, and
// reports once through done. A configuration error is reported before this function returns, so
// callers must have their state ready first.
void ZvVxBoot::VxBootCore(const std::shared_ptr<WidgetUI>& ui, Done done) {
  const ZvWidget& w = *ui->def;
  if (w.IsQz()) return QzBootCore(ui, std::move(done));
  auto run = std::make_shared<Run>();
  run->ui = ui;
  run->done = std::move(done);
  run->base = _p.VxBaseUrl(w);
  if (run->base.empty()) return run->Fail(_p, "未配置 IP（属性栏填 Vexlo 的地址）");
  // A loopback address is refused before any request, since on the device it means the device
  // itself.
  if (run->base.find("127.0.0.1") != std::string::npos || run->base.find("localhost") != std::string::npos)
    return run->Fail(_p, "地址是 " + run->base + "\n127.0.0.1 在平板上指向平板自己，请填电脑的局域网 IP");
  run->Stat(_p, "连接中… " + run->base);
  run->path = ZvVxRequests::VxMediaPath(_p.State().VxRtOf(w));
  // From here on the run is shared as const, so its fields have to be filled in before this line.
  RunRef r = run;
  _p.RequestJson(run->base + run->path, "", w.id, [r](ZvVxPanels& p, const std::string& reply, Json* doc) {
    // This test has to come first: a login demand carries no files, and VxMediaReply would report
    // it as an error.
    if (AsksLogin(reply)) return VxLogin(p, r);
    VxMediaReply(p, r, reply, doc);
  });
}

// The Qz variant asks for libraries, then the items of the chosen one, then the state. Only the
// first reply can fail the run. path stays empty, as nothing on this route reads it.
void ZvVxBoot::QzBootCore(const std::shared_ptr<WidgetUI>& ui, Done done) {
  auto run = std::make_shared<Run>();
  run->ui = ui;
  run->done = std::move(done);
  run->base = _p.VxBaseUrl(*ui->def);
  if (run->base.empty()) return run->Fail(_p, "未配置 IP（属性栏填 Qzora 的地址）");
  run->Stat(_p, "连接中… " + run->base);
  RunRef r = run;
  _p.RequestJson(
      r->base + ZvVxRequests::kQzLibrariesPath, "", "", [r](ZvVxPanels& p, const std::string& libs, Json* j) {
        if (ZvVxReply::IsFailure(libs))
          return r->Fail(p, "连接失败：" + ZvVxText::ReplaceAll(libs, ZvVxReply::kErr, ""));
        if (!j || !j->is_object() || !ZvVxState::TrueOf(*j, "ok"))
          return r->Fail(p, "Qzora 返回异常（/api/libraries）");
        const std::string lib = p.State().QzResolveLib(r->W(), *j);
        p.RequestJson(
            r->base + ZvVxRequests::QzItemsPath(lib), "", "", [r](ZvVxPanels& p, const std::string&, Json* ji) {
              auto files = std::make_shared<Json>(ZvVxRequests::QzFilesOf(ji ? *ji : Json()));
              auto groups = std::make_shared<Json>(Json::array());
              // The groups are read from the panel's cache entry, not from the items reply.
              for (const std::string& g : p.State().QzCacheOf(r->W()).groups) groups->push_back(g);
              p.RequestJson(r->base + ZvVxRequests::kQzStatePath, "", "",
                            [r, files, groups](ZvVxPanels& p, const std::string&, Json* js) {
                              // Without a usable state reply the panel keeps its current state,
                              // and the boot still counts as successful.
                              if (js && js->is_object())
                                ZvVxState::QzApplyState(p.State().VxRtOf(r->W()), *js, p.Now());
                              Finish(p, r, files, groups);
                              ZvLog::I("[QZ] 列表 id={0} 条目={1} 组={2}", r->W().id, files->size(), groups->size());
                              r->done(true);
                            });
            });
      });
}

// Shared by the retry routine and the callback of the attempt it started. booting means an attempt
// is under way, finished that its result has not been read yet; ok has a meaning only while
// finished is set.
struct ZvVxBoot::LoopState {
  bool booting = false;
  bool finished = false;
  bool ok = false;
};

// Keeps at most one retry loop per panel id. The routine's return value says when it runs next:
// every frame while an attempt is pending, after kRetrySeconds when one has failed.
void ZvVxBoot::EnsureVxBootRetry(const std::shared_ptr<WidgetUI>& ui) {
  const std::string id = ui->Id();
  if (auto it = _vxRetryCo.find(id); it != _vxRetryCo.end()) {
    auto owner = _vxRetryUi.find(id);
    const bool alive = owner != _vxRetryUi.end() && owner->second && owner->second->go;
    // A loop is kept only if its own record still has an element and its routine runs. A panel
    // rebuilt under the same id fails the first test, and its old loop is replaced.
    if (alive && _p.Canvas().Routines().IsRunning(it->second.routine)) return;
    CancelVxBootRetry(id);
  }
  const uint64_t token = _nextToken++;
  auto state = std::make_shared<LoopState>();
  const ZvVxPanels::Handle h = _p.Self();
  const uint64_t routine =
      _p.Canvas().Root()->StartRoutine("", UiWait::Seconds(kRetrySeconds), [h, ui, id, token, state]() -> UiWait {
        ZvVxPanels* p = h.Get();
        if (!p) return UiWait::Done();
        if (state->booting) return UiWait::NextFrame();
        if (state->finished) {
          state->finished = false;
          if (state->ok) {
            p->Boot().EndLoop(id, token);
            return UiWait::Done();
          }
          return UiWait::Seconds(kRetrySeconds);
        }
        // The panel's element is gone, so there is nothing left to boot and the loop removes its
        // own entries.
        if (!ui->go) {
          p->Boot().EndLoop(id, token);
          return UiWait::Done();
        }
        // Must be set before the call: an attempt can fail at once, and setting it afterwards
        // would overwrite the callback's false and leave the loop waiting forever.
        state->booting = true;
        // Uses the core, not VxBoot, so the result comes back to this loop and does not go through
        // EnsureVxBootRetry or CancelVxBootRetry.
        p->Boot().VxBootCore(ui, [state](bool ok) {
          state->booting = false;
          state->finished = true;
          state->ok = ok;
        });
        return UiWait::NextFrame();
      });
  _vxRetryCo[id] = Loop{routine, token};
  _vxRetryUi[id] = ui;
}

// Stops the loop from outside and forgets it. An id without a loop is ignored.
void ZvVxBoot::CancelVxBootRetry(const std::string& panelId) {
  auto it = _vxRetryCo.find(panelId);
  if (it == _vxRetryCo.end()) return;
  _p.Canvas().Routines().Cancel(it->second.routine);
  _vxRetryCo.erase(it);
  _vxRetryUi.erase(panelId);
}

// Called by a routine that is about to end, so it only removes the entries. The token guards a
// successor: if loop 4 was replaced by loop 5 under the same id, a late call with 4 changes
// nothing.
void ZvVxBoot::EndLoop(const std::string& panelId, uint64_t token) {
  auto it = _vxRetryCo.find(panelId);
  if (it == _vxRetryCo.end() || it->second.token != token) return;
  _vxRetryCo.erase(it);
  _vxRetryUi.erase(panelId);
}
