// The thumbnail pipeline: each address downloaded at most once at a time on the worker pool (at
// most six at once), decoded on the UI thread within a per-frame budget, and one texture per
// address shared by every image that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvThumbMarks.h"
#include "platform/ui/UiRef.h"

namespace platform {
class Clock;
class Scheduler;
class Texture;
class UiRawImage;
}  // namespace platform

// Everything runs on the UI thread but the downloads, which touch only the job queue they are
// handed (kept alive by the workers, so a download that ends after this object is dropped).
class ZvThumbs : public ZvThumbLoader, public ZvThumbMarks {
 public:
  static constexpr int kThumbMaxInflight = 6;
  static constexpr int kThumbTimeoutMs = 6000;
  // Per drain: at most two decodes, the second only within this many seconds of its start.
  static constexpr int kMaxDecodesPerFrame = 2;
  static constexpr double kDecodeBudgetSeconds = 0.004;
  // Pictures are decoded at most this long on their longer side.
  static constexpr int kFitSide = 2048;
  // Texture memory the cache keeps; past it the least recently used pictures no image shows go.
  static constexpr size_t kCacheBytes = size_t(256) * 1024 * 1024;

  // One download, on a pool thread: the bytes, or none with the reason in *err.
  using Fetch = std::function<std::optional<std::string>(const std::string& url, std::string* err)>;
  // ZvHttp::Get with kThumbTimeoutMs; the reason is that thread's LastError.
  static Fetch HttpFetch();

  struct Options {
    Fetch fetch;                             // none: HttpFetch()
    const platform::Clock* clock = nullptr;  // real time of the decode budget; none: the installed clock
    size_t cacheBytes = kCacheBytes;
  };

  explicit ZvThumbs(platform::Scheduler& pool);
  ZvThumbs(platform::Scheduler& pool, Options options);
  ~ZvThumbs() override;
  ZvThumbs(const ZvThumbs&) = delete;
  ZvThumbs& operator=(const ZvThumbs&) = delete;

  void LoadThumb(const std::string& url, platform::UiRef<platform::UiRawImage> target) override;
  void PumpThumbs() override;
  void InvalidateThumbs(const std::string& prefix) override;
  void ClearFailedThumbs(const std::string& prefix) override;
  // Starts queued downloads while fewer than kThumbMaxInflight run.
  void PumpThumbQueue();

  // Puts a texture into an image, cropped to fill it without distortion, centred; no texture
  // makes the image invisible.
  static void ApplyThumb(platform::UiRawImage* img, const std::shared_ptr<platform::Texture>& tex);

  // What the pipeline holds, for tests and diagnostics.
  int Inflight() const { return _thumbInflight; }
  size_t Queued() const { return _thumbQueue.size(); }
  bool IsCached(const std::string& url) const { return _thumbCache.count(url) != 0; }
  bool IsStale(const std::string& url) const { return _thumbStale.count(url) != 0; }
  bool IsFailed(const std::string& url) const { return _thumbFailed.count(url) != 0; }
  bool IsLoading(const std::string& url) const { return _thumbLoading.count(url) != 0; }
  size_t CachedBytes() const { return _cachedBytes; }

 private:
  // A finished download handed from a pool thread to the UI thread.
  struct ThumbJob {
    std::string url;
    std::optional<std::string> data;  // none on a failure
    std::string error;                // the download's failure text
  };
  // The concurrent first-in first-out queue of finished downloads.
  class JobQueue {
   public:
    void Push(ThumbJob job);
    bool TryPop(ThumbJob* job);

   private:
    std::mutex _mu;
    std::deque<ThumbJob> _jobs;
  };
  struct Cached {
    std::shared_ptr<platform::Texture> tex;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };

  void Register(const std::string& url, platform::UiRef<platform::UiRawImage> target);
  void Store(const std::string& url, std::shared_ptr<platform::Texture> tex);
  void Trim();
  double RealTime() const;

  platform::Scheduler& _pool;
  Fetch _fetch;
  const platform::Clock* _clock;
  size_t _cacheLimit;
  std::map<std::string, Cached, std::less<>> _thumbCache;
  std::set<std::string, std::less<>> _thumbLoading;
  std::set<std::string, std::less<>> _thumbFailed;
  std::map<std::string, std::shared_ptr<platform::Texture>, std::less<>> _thumbStale;
  std::map<std::string, std::vector<platform::UiRef<platform::UiRawImage>>, std::less<>> _thumbWait;
  std::deque<std::string> _thumbQueue;
  int32_t _thumbInflight = 0;
  std::shared_ptr<JobQueue> _thumbJobs = std::make_shared<JobQueue>();
  size_t _cachedBytes = 0;
  uint64_t _useTick = 0;
};
