// The thumbnail pipeline: registration, the download queue, the per-frame drain and the cache.
#include "media/view/ZvThumbs.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "media/stream/ZvHttp.h"
#include "model/ZvLog.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"

using platform::Texture;
using platform::UiRawImage;
using platform::UiRef;

namespace {
// When s is shorter than prefix, compare sees only what s has and reports a difference, so the
// answer is false. An empty prefix matches every address.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Counts four bytes a pixel: a 2048 x 1024 picture costs 8,388,608 bytes, so 32 of them fill the
// default limit exactly. The casts come first so that the product is computed in size_t.
size_t BytesOf(const Texture& tex) { return size_t(tex.Width()) * size_t(tex.Height()) * 4; }
}  // namespace

void ZvThumbs::JobQueue::Push(ThumbJob job) {
  std::lock_guard lock(_mu);
  _jobs.push_back(std::move(job));
}

// The emptiness test and the pop share one lock, so a job cannot vanish between them. On an empty
// queue *job is left as it was.
bool ZvThumbs::JobQueue::TryPop(ThumbJob* job) {
  std::lock_guard lock(_mu);
  if (_jobs.empty()) return false;
  *job = std::move(_jobs.front());
  _jobs.pop_front();
  return true;
}

ZvThumbs::Fetch ZvThumbs::HttpFetch() {
  return [](const std::string& url, std::string* err) {
    auto bytes = ZvHttp::Get(url, kThumbTimeoutMs);
    // Per thread: read right after the call, on the thread that made it.
    *err = ZvHttp::LastError;
    return bytes;
  };
}

ZvThumbs::ZvThumbs(platform::Scheduler& pool, Options options)
    : _pool(pool),
      _fetch(options.fetch ? std::move(options.fetch) : HttpFetch()),
      _clock(options.clock),
      _cacheLimit(options.cacheBytes) {}

ZvThumbs::ZvThumbs(platform::Scheduler& pool) : ZvThumbs(pool, Options()) {}

ZvThumbs::~ZvThumbs() = default;

double ZvThumbs::RealTime() const { return (_clock ? *_clock : platform::GetClock()).RealTime(); }

// Lists the image for the address's next finished download. The list lasts until PumpThumbs takes
// it, so an image that was served from the cache stays on it and also receives the picture fetched
// after an invalidation.
void ZvThumbs::Register(const std::string& url, UiRef<UiRawImage> target) {
  auto& list = _thumbWait[url];
  // Images destroyed since they asked go now, so a list that is asked again stays small.
  std::erase_if(list, [](const UiRef<UiRawImage>& r) { return r.Get() == nullptr; });
  UiRawImage* img = target.Get();
  // An image that asks twice for one address is listed once.
  for (const auto& r : list)
    if (r.Get() == img) return;
  list.push_back(std::move(target));
}

void ZvThumbs::LoadThumb(const std::string& url, UiRef<UiRawImage> target) {
  // Read before target is moved into Register, because the cache hit below still needs the
  // pointer.
  UiRawImage* img = target.Get();
  if (!img || url.empty()) return;
  Register(url, std::move(target));
  if (auto it = _thumbCache.find(url); it != _thumbCache.end()) {
    // The tick is a counter of uses, not a time; Trim needs only the order it gives.
    it->second.lastUse = ++_useTick;
    ApplyThumb(img, it->second.tex);
    return;
  }
  // A failed address is not asked again until its mark is cleared. One that is loading needs no
  // second download, since the image is already on the waiting list.
  if (_thumbFailed.count(url) || _thumbLoading.count(url)) return;
  // The mark covers both the time in the queue and the download itself; PumpThumbs removes it.
  _thumbLoading.insert(url);
  _thumbQueue.push_back(url);
  PumpThumbQueue();
}

void ZvThumbs::PumpThumbQueue() {
  while (_thumbInflight < kThumbMaxInflight && !_thumbQueue.empty()) {
    std::string url = std::move(_thumbQueue.front());
    _thumbQueue.pop_front();
    // The slot is given back when PumpThumbs drains the result, not when the download ends, so
    // finished but undrained results count against the limit too.
    ++_thumbInflight;
    // The task captures the queue pointer, the fetch function and the address by value and never
    // this, so it can outlive the object.
    _pool.Post([jobs = _thumbJobs, fetch = _fetch, url = std::move(url)]() mutable {
      ThumbJob job;
      job.data = fetch(url, &job.error);
      job.url = std::move(url);
      jobs->Push(std::move(job));
    });
  }
}

void ZvThumbs::PumpThumbs() {
  const double t0 = RealTime();
  int decoded = 0;
  ThumbJob job;
  while (_thumbJobs->TryPop(&job)) {
    if (_thumbInflight > 0) --_thumbInflight;
    _thumbLoading.erase(job.url);
    // The whole list is taken out before the outcome is known, so after a failure an image must
    // ask again to be served.
    std::vector<UiRef<UiRawImage>> waiting;
    if (auto it = _thumbWait.find(job.url); it != _thumbWait.end()) {
      waiting = std::move(it->second);
      _thumbWait.erase(it);
    }
    // A failed download skips the decode count and the time check below, so any number of failures
    // can be drained in one call.
    if (!job.data || job.data->empty()) {
      _thumbFailed.insert(job.url);
      ZvLog::W("缩略图下载失败（只报一次）：{0}  {1}", job.url, job.error);
      continue;
    }
    std::shared_ptr<Texture> tex;
    try {
      std::string err;
      tex = Texture::Decode(*job.data, &err, platform::TextureLimits{}, kFitSide);
    } catch (const std::exception&) {
      tex = nullptr;
    }
    if (tex) {
      _thumbStale.erase(job.url);
      // The images get the texture before Store, which may trim: by then a shown picture has
      // owners besides the cache and is not taken for idle.
      for (const auto& r : waiting) ApplyThumb(r.Get(), tex);
      Store(job.url, std::move(tex));
    } else {
      _thumbFailed.insert(job.url);
      ZvLog::W("缩略图解码失败（只报一次）：{0}（{1} 字节）", job.url, job.data->size());
    }
    // Checked after a decode, so one slow picture still gets through. If the first takes 1 ms a
    // second follows; if it takes 5 ms the rest waits for the next call. Failed decodes count as
    // well.
    if (++decoded >= kMaxDecodesPerFrame || RealTime() - t0 > kDecodeBudgetSeconds) break;
  }
  PumpThumbQueue();
}

void ZvThumbs::Store(const std::string& url, std::shared_ptr<Texture> tex) {
  Cached entry;
  entry.bytes = BytesOf(*tex);
  entry.tex = std::move(tex);
  entry.lastUse = ++_useTick;
  auto [it, fresh] = _thumbCache.try_emplace(url);
  // When an entry is replaced its old size leaves the total first, which keeps _cachedBytes equal
  // to the sum of the entries.
  if (!fresh) _cachedBytes -= it->second.bytes;
  it->second = std::move(entry);
  _cachedBytes += it->second.bytes;
  Trim();
}

// Drops idle pictures, oldest use first, until the total fits. Pictures on show are not
// candidates, so the total can stay above the limit.
void ZvThumbs::Trim() {
  if (_cachedBytes <= _cacheLimit) return;
  // Only the cache holds the texture of an entry that no image shows.
  std::vector<std::pair<uint64_t, std::string>> idle;
  for (const auto& [url, entry] : _thumbCache)
    if (entry.tex.use_count() == 1) idle.emplace_back(entry.lastUse, url);
  std::sort(idle.begin(), idle.end());
  for (const auto& [use, url] : idle) {
    if (_cachedBytes <= _cacheLimit) break;
    auto it = _thumbCache.find(url);
    _cachedBytes -= it->second.bytes;
    _thumbCache.erase(it);
  }
}

void ZvThumbs::InvalidateThumbs(const std::string& prefix) {
  std::vector<std::string> under;
  // The map is sorted, so addresses with one prefix lie side by side and the scan can stop at the
  // first that differs.
  for (auto it = _thumbCache.lower_bound(prefix); it != _thumbCache.end() && StartsWith(it->first, prefix); ++it)
    under.push_back(it->first);
  for (const std::string& url : under) {
    auto it = _thumbCache.find(url);
    _cachedBytes -= it->second.bytes;
    // The texture stays on every image that shows it until the address's next picture arrives.
    if (it->second.tex) _thumbStale[url] = std::move(it->second.tex);
    _thumbCache.erase(it);
  }
  ClearFailedThumbs(prefix);
  ZvLog::I("缩略图：作废 {0} 张已下好的（手动刷新 ⇒ 列表和缩略图都重取）", under.size());
}

void ZvThumbs::ClearFailedThumbs(const std::string& prefix) {
  size_t removed = 0;
  auto it = _thumbFailed.lower_bound(prefix);
  while (it != _thumbFailed.end() && StartsWith(*it, prefix)) {
    it = _thumbFailed.erase(it);
    ++removed;
  }
  if (removed > 0) ZvLog::I("缩略图：清掉 {0} 个「下载失败」记号（切页重查，让没下来的重试）", removed);
}

void ZvThumbs::ApplyThumb(UiRawImage* img, const std::shared_ptr<Texture>& tex) {
  if (!img) return;
  img->SetTexture(tex);
  img->SetColor(platform::Color(1, 1, 1, tex ? 1.f : 0.f));
  // Without a texture the image turns fully transparent and its crop returns to the whole picture.
  if (!tex) {
    img->SetUvRect(platform::Rect(0, 0, 1, 1));
    return;
  }
  const platform::Rect r = img->Object()->LocalRect();
  const float w = r.width, h = r.height;
  // A rectangle this small gives no usable shape, so the previous crop stays.
  if (w <= 1 || h <= 1) return;
  const float ta = float(tex->Width()) / float(tex->Height() < 2 ? 1 : tex->Height());
  const float ia = w / h;
  // Compares width to height of texture and image. A 1920 x 1080 texture in a 100 x 100 image
  // gives 1.778 against 1: the crop is 1 / 1.778 = 0.5625 wide and starts at 0.21875, with the
  // full height.
  if (ta > ia)
    img->SetUvRect(platform::Rect((1 - ia / ta) / 2, 0, ia / ta, 1));
  else
    img->SetUvRect(platform::Rect(0, (1 - ta / ia) / 2, 1, ta / ia));
}
