// The thumbnail pipeline under a hand-run pool and a manual clock: one download per address, the
// six-download cap, the per-frame decode budget, failures and their marks, stale pictures, the
// fitting of pictures, the texture-memory cap, and the hand-off from real pool threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/view/ZvThumbs.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/Clock.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "support/JpegMaker.h"
#include "support/LogCapture.h"

namespace {

using platform::Rect;
using platform::Texture;
using platform::UiObject;
using platform::UiRawImage;
using platform::Vec2;

// A clock whose real time moves on by `step` each time it is read: a decode "takes" step seconds.
class SteppingClock : public platform::Clock {
 public:
  double FrameTime() const override { return 0; }
  double RealTime() const override {
    double t = _t;
    _t += step;
    return t;
  }
  int64_t UtcMs() const override { return 0; }
  double step = 0;

 private:
  mutable double _t = 100;
};

std::string Url(int i) { return "http://10.0.0.5:1368/zthumbnail/media/m" + std::to_string(i) + ".jpg"; }

class ThumbsTest : public ::testing::Test {
 protected:
  ThumbsTest() : canvas(800, 600) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas.Tick(1, 1);
    root = canvas.Root()->AddChild("root");
    root->Stretch();
  }
  ~ThumbsTest() override {
    root->Destroy();
    canvas.FreeDestroyed();
  }

  // An image of w x h in the middle of the canvas.
  UiRawImage* Image(float w = 176, float h = 105.6f) {
    UiObject* o = root->AddChild("Thumb" + std::to_string(root->ChildCount()));
    o->SetAnchors(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    o->SetSizeDelta(Vec2(w, h));
    auto* img = o->AddComponent<UiRawImage>();
    img->SetColor(platform::Color(1, 1, 1, 0));
    return img;
  }
  // Downloads and drains until every posted download ran; frames of the drain counted.
  void RunDownloads() { pool.RunPending(); }

  ZvThumbs::Fetch fetch = [this](const std::string& url, std::string* err) -> std::optional<std::string> {
    std::lock_guard lock(mu);
    fetched.push_back(url);
    auto it = replies.find(url);
    if (it == replies.end()) {
      *err = "connect refused";
      return std::nullopt;
    }
    return it->second;
  };

  platform::UiCanvas canvas;
  UiObject* root;
  std::mutex mu;
  std::map<std::string, std::string> replies;
  std::vector<std::string> fetched;
  platform::ManualScheduler pool;
  SteppingClock clock;
  LogCapture log;
  const std::string jpeg = jpegmaker::Make(320, 240);
};

TEST_F(ThumbsTest, TwoImagesOfOneAddressShareOneDownloadAndOneTexture) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(1)] = jpeg;
  UiRawImage* a = Image();
  UiRawImage* b = Image();
  t.LoadThumb(Url(1), a);
  t.LoadThumb(Url(1), b);
  t.LoadThumb(Url(1), a);  // already registered
  EXPECT_EQ(pool.PendingCount(), 1);
  EXPECT_TRUE(t.IsLoading(Url(1)));
  RunDownloads();
  EXPECT_EQ(a->GetTexture(), nullptr);  // nothing before the frame's drain
  t.PumpThumbs();
  ASSERT_TRUE(a->GetTexture());
  EXPECT_EQ(a->GetTexture(), b->GetTexture());
  EXPECT_EQ(a->GetTexture()->Width(), 320);
  EXPECT_EQ(a->GetColor(), platform::Color(1, 1, 1, 1));
  EXPECT_TRUE(t.IsCached(Url(1)));
  EXPECT_FALSE(t.IsLoading(Url(1)));
  EXPECT_EQ(t.Inflight(), 0);
  // A later image of a cached address gets the picture at once, without a download.
  UiRawImage* c = Image();
  t.LoadThumb(Url(1), c);
  EXPECT_EQ(c->GetTexture(), a->GetTexture());
  EXPECT_EQ(pool.PendingCount(), 0);
  EXPECT_EQ(fetched, std::vector<std::string>{Url(1)});
  // No image, or no address: nothing.
  t.LoadThumb("", Image());
  t.LoadThumb(Url(2), nullptr);
  EXPECT_EQ(pool.PendingCount(), 0);
}

TEST_F(ThumbsTest, SixOfEightDownloadsRunAndEachDrainedJobLetsOneMoreStart) {
  ZvThumbs t(pool, {fetch, &clock});
  for (int i = 0; i < 8; ++i) {
    replies[Url(i)] = jpeg;
    t.LoadThumb(Url(i), Image());
  }
  EXPECT_EQ(t.Inflight(), 6);
  EXPECT_EQ(t.Queued(), 2u);
  EXPECT_EQ(pool.PendingCount(), 6);
  RunDownloads();
  // First in, first out: the six asked first ran.
  EXPECT_EQ(fetched, (std::vector<std::string>{Url(0), Url(1), Url(2), Url(3), Url(4), Url(5)}));
  t.PumpThumbs();  // two decoded, four jobs wait; the two freed places start the last two
  EXPECT_EQ(t.Queued(), 0u);
  EXPECT_EQ(t.Inflight(), 6);
  EXPECT_EQ(pool.PendingCount(), 2);
  RunDownloads();
  for (int frame = 0; frame < 4; ++frame) t.PumpThumbs();
  EXPECT_EQ(t.Inflight(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.IsCached(Url(i))) << i;
}

TEST_F(ThumbsTest, AFrameDecodesTwoOrOneWhenTheFirstTookLongerThan4ms) {
  struct Case {
    const char* name;
    double decodeSeconds;
    std::vector<int> cachedAfterEachFrame;
  };
  const Case cases[] = {
      {"quick decodes", 0.001, {2, 3}},
      {"a decode of 5 ms", 0.005, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvThumbs t(pool, {fetch, &clock});
    clock.step = c.decodeSeconds;
    for (int i = 0; i < 3; ++i) {
      replies[Url(i)] = jpeg;
      t.LoadThumb(Url(i), Image());
    }
    RunDownloads();
    for (int want : c.cachedAfterEachFrame) {
      t.PumpThumbs();
      int cached = 0;
      for (int i = 0; i < 3; ++i) cached += t.IsCached(Url(i));
      EXPECT_EQ(cached, want);
    }
  }
}

TEST_F(ThumbsTest, FailedDownloadsAreDrainedAtOnceAndMarkedUntilCleared) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(9)] = jpeg;
  for (int i = 0; i < 3; ++i) t.LoadThumb(Url(i), Image());  // no reply: refused
  replies[Url(3)] = "";                                      // an empty body fails too
  t.LoadThumb(Url(3), Image());
  for (int i = 9; i < 12; ++i) {
    replies[Url(i)] = jpeg;
    t.LoadThumb(Url(i), Image());
  }
  RunDownloads();
  t.PumpThumbs();
  // The four failures cost no decode: the frame still decodes two pictures.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.IsFailed(Url(i))) << i;
  EXPECT_TRUE(t.IsCached(Url(9)));
  EXPECT_TRUE(t.IsCached(Url(10)));
  EXPECT_FALSE(t.IsCached(Url(11)));
  EXPECT_EQ(log.With("缩略图下载失败（只报一次）：" + Url(0) + "  connect refused").size(), 1u);
  EXPECT_EQ(log.With("缩略图下载失败（只报一次）：").size(), 4u);
  RunDownloads();  // the seventh, started at the end of the drain
  t.PumpThumbs();
  EXPECT_TRUE(t.IsCached(Url(11)));

  // Marked: not asked again until the mark goes.
  fetched.clear();
  replies[Url(0)] = jpeg;
  UiRawImage* img = Image();
  t.LoadThumb(Url(0), img);
  EXPECT_EQ(pool.PendingCount(), 0);
  t.ClearFailedThumbs("http://10.0.0.6:");  // another server
  EXPECT_TRUE(t.IsFailed(Url(0)));
  EXPECT_TRUE(log.With("个「下载失败」记号").empty());
  t.ClearFailedThumbs("http://10.0.0.5:");
  EXPECT_EQ(log.With("缩略图：清掉 4 个「下载失败」记号（切页重查，让没下来的重试）").size(), 1u);
  EXPECT_FALSE(t.IsFailed(Url(0)));
  // Nothing starts by itself; the next LoadThumb downloads again, and the waiting image gets it.
  EXPECT_EQ(pool.PendingCount(), 0);
  t.LoadThumb(Url(0), Image());
  RunDownloads();
  t.PumpThumbs();
  EXPECT_EQ(fetched, std::vector<std::string>{Url(0)});
  EXPECT_TRUE(img->GetTexture());
}

TEST_F(ThumbsTest, BytesThatAreNoPictureOrDeclareAGiantAreDecodeFailures) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(0)] = std::string(64, 'x');
  replies[Url(1)] = jpegmaker::WithSize(jpeg, 30000, 30000);
  replies[Url(2)] = jpegmaker::WithSize(jpegmaker::Make(64, 64), 8193, 10);
  for (int i = 0; i < 3; ++i) t.LoadThumb(Url(i), Image());
  RunDownloads();
  t.PumpThumbs();
  t.PumpThumbs();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.IsFailed(Url(i))) << i;
  EXPECT_EQ(log.With("缩略图解码失败（只报一次）：" + Url(0) + "（64 字节）").size(), 1u);
  EXPECT_EQ(
      log.With("缩略图解码失败（只报一次）：" + Url(1) + "（" + std::to_string(replies[Url(1)].size()) + " 字节）")
          .size(),
      1u);
  EXPECT_EQ(log.With("缩略图解码失败（只报一次）：").size(), 3u);
}

TEST_F(ThumbsTest, LargePicturesAreDecodedAt2048OnTheLongerSide) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(0)] = jpegmaker::Make(4096, 1024);
  replies[Url(1)] = jpegmaker::Make(500, 3000);
  UiRawImage* wide = Image();
  UiRawImage* tall = Image();
  t.LoadThumb(Url(0), wide);
  t.LoadThumb(Url(1), tall);
  RunDownloads();
  t.PumpThumbs();
  ASSERT_TRUE(wide->GetTexture());
  ASSERT_TRUE(tall->GetTexture());
  EXPECT_EQ(wide->GetTexture()->Width(), 2048);
  EXPECT_EQ(wide->GetTexture()->Height(), 512);
  EXPECT_EQ(tall->GetTexture()->Height(), 2048);
  EXPECT_EQ(tall->GetTexture()->Width(), 341);
  EXPECT_EQ(t.CachedBytes(), size_t(2048 * 512 + 341 * 2048) * 4);
}

TEST_F(ThumbsTest, AStalePictureStaysShownUntilItsNewOneArrives) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(0)] = jpeg;
  UiRawImage* shown = Image();
  t.LoadThumb(Url(0), shown);
  RunDownloads();
  t.PumpThumbs();
  std::weak_ptr<Texture> first = shown->GetTexture();
  ASSERT_FALSE(first.expired());
  // Registered again at a refill of the cached address: it stays registered.
  t.LoadThumb(Url(0), shown);

  t.InvalidateThumbs("http://10.0.0.5:");
  EXPECT_EQ(log.With("缩略图：作废 1 张已下好的（手动刷新 ⇒ 列表和缩略图都重取）").size(), 1u);
  EXPECT_TRUE(t.IsStale(Url(0)));
  EXPECT_FALSE(t.IsCached(Url(0)));
  EXPECT_EQ(shown->GetTexture(), first.lock());
  EXPECT_EQ(pool.PendingCount(), 0);  // nothing downloads until asked

  // The refill asks again; the old picture stays until the new one is decoded, then both images
  // get the new one and the stale texture is let go: nothing holds it any more.
  UiRawImage* refilled = Image();
  t.LoadThumb(Url(0), refilled);
  EXPECT_TRUE(t.IsLoading(Url(0)));
  RunDownloads();
  EXPECT_EQ(shown->GetTexture(), first.lock());
  t.PumpThumbs();
  EXPECT_TRUE(first.expired());
  ASSERT_TRUE(shown->GetTexture());
  EXPECT_EQ(shown->GetTexture(), refilled->GetTexture());
  EXPECT_FALSE(t.IsStale(Url(0)));
  EXPECT_TRUE(t.IsCached(Url(0)));
}

TEST_F(ThumbsTest, AFailedRedownloadKeepsTheStalePictureAndARunningOneStillLands) {
  ZvThumbs t(pool, {fetch, &clock});
  replies[Url(0)] = jpeg;
  replies[Url(1)] = jpeg;
  UiRawImage* a = Image();
  t.LoadThumb(Url(0), a);
  RunDownloads();
  t.PumpThumbs();
  const auto first = a->GetTexture();
  t.InvalidateThumbs("http://10.0.0.5:");
  replies.erase(Url(0));
  t.LoadThumb(Url(0), a);
  // Url(1) is downloading when its server is invalidated: it still lands in the cache.
  t.LoadThumb(Url(1), Image());
  t.InvalidateThumbs("http://10.0.0.5:");
  EXPECT_EQ(log.With("缩略图：作废 0 张已下好的").size(), 1u);
  RunDownloads();
  t.PumpThumbs();
  EXPECT_TRUE(t.IsFailed(Url(0)));
  EXPECT_EQ(a->GetTexture(), first);
  EXPECT_TRUE(t.IsCached(Url(1)));
}

TEST_F(ThumbsTest, ApplyThumbFillsTheImageCentredWithoutDistortion) {
  struct Case {
    const char* name;
    int texW, texH;
    float imgW, imgH;
    Rect uv;
  };
  const Case cases[] = {
      {"tall picture: middle 3 % of its height", 10, 200, 176, 105.6f, Rect(0, 0.485f, 1, 0.03f)},
      {"wide picture: middle part of its width", 400, 100, 176, 105.6f, Rect(0.2917f, 0, 0.4167f, 1)},
      {"same aspect", 160, 96, 176, 105.6f, Rect(0, 0, 1, 1)},
      {"a picture one texel high counts as one", 4, 1, 100, 100, Rect(0.375f, 0, 0.25f, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiRawImage* img = Image(c.imgW, c.imgH);
    ZvThumbs::ApplyThumb(img, Texture::Filled(c.texW, c.texH, platform::Color::White()));
    const Rect uv = img->UvRect();
    EXPECT_NEAR(uv.x, c.uv.x, 5e-5);
    EXPECT_NEAR(uv.y, c.uv.y, 5e-5);
    EXPECT_NEAR(uv.width, c.uv.width, 5e-5);
    EXPECT_NEAR(uv.height, c.uv.height, 5e-5);
    EXPECT_EQ(img->GetColor(), platform::Color(1, 1, 1, 1));
  }
  // An image not laid out yet keeps its rectangle; no texture hides the image and resets it.
  UiRawImage* flat = Image(176, 1);
  flat->SetUvRect(Rect(0.1f, 0.1f, 0.5f, 0.5f));
  ZvThumbs::ApplyThumb(flat, Texture::Filled(10, 200, platform::Color::White()));
  EXPECT_EQ(flat->UvRect(), Rect(0.1f, 0.1f, 0.5f, 0.5f));
  ZvThumbs::ApplyThumb(flat, nullptr);
  EXPECT_EQ(flat->UvRect(), Rect(0, 0, 1, 1));
  EXPECT_EQ(flat->GetColor(), platform::Color(1, 1, 1, 0));
  EXPECT_EQ(flat->GetTexture(), nullptr);
  ZvThumbs::ApplyThumb(nullptr, nullptr);
}

TEST_F(ThumbsTest, TheCacheDropsTheOldestPicturesNoImageShowsPastItsMemory) {
  const size_t one = size_t(320) * 240 * 4;
  ZvThumbs t(pool, {fetch, &clock, 3 * one});
  for (int i = 0; i < 6; ++i) replies[Url(i)] = jpeg;
  std::vector<UiRawImage*> imgs;
  for (int i = 0; i < 3; ++i) {
    imgs.push_back(Image());
    t.LoadThumb(Url(i), imgs.back());
  }
  RunDownloads();
  t.PumpThumbs();
  t.PumpThumbs();
  EXPECT_EQ(t.CachedBytes(), 3 * one);
  // The images of 0 and 1 go; 1 was asked for again since, so 0 is the least recently used.
  UiRawImage* again = Image();
  t.LoadThumb(Url(1), again);
  for (UiRawImage* gone : {imgs[0], imgs[1], again}) gone->Object()->Destroy();
  canvas.FreeDestroyed();
  t.LoadThumb(Url(3), Image());
  RunDownloads();
  t.PumpThumbs();
  EXPECT_FALSE(t.IsCached(Url(0)));
  EXPECT_TRUE(t.IsCached(Url(1)));
  EXPECT_EQ(t.CachedBytes(), 3 * one);
  t.LoadThumb(Url(4), Image());
  RunDownloads();
  t.PumpThumbs();
  EXPECT_FALSE(t.IsCached(Url(1)));
  for (int i : {2, 3, 4}) EXPECT_TRUE(t.IsCached(Url(i))) << i;
  EXPECT_EQ(t.CachedBytes(), 3 * one);
  // Every picture shown: the cache goes past its memory rather than take one off the screen.
  t.LoadThumb(Url(5), Image());
  RunDownloads();
  t.PumpThumbs();
  EXPECT_EQ(t.CachedBytes(), 4 * one);
  // A dropped picture asked for again downloads again.
  fetched.clear();
  t.LoadThumb(Url(0), Image());
  RunDownloads();
  EXPECT_EQ(fetched, std::vector<std::string>{Url(0)});
}

TEST_F(ThumbsTest, AnAddressThatIsNotHttpFailsWithTheClientsRefusal) {
  ZvThumbs t(pool);  // the real HTTP client: it refuses before any socket
  t.LoadThumb("ftp://10.0.0.5/a.jpg", Image());
  RunDownloads();
  t.PumpThumbs();
  EXPECT_TRUE(t.IsFailed("ftp://10.0.0.5/a.jpg"));
  const auto lines = log.With("缩略图下载失败（只报一次）：ftp://10.0.0.5/a.jpg  ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(lines[0].size(), lines[0].find("a.jpg  ") + 7) << "no refusal text: " << lines[0];
}

// Real pool threads hand their jobs over while the UI thread drains: every picture arrives, no
// more than six downloads ever run at once, and a late download after the pipeline is gone is
// dropped harmlessly.
TEST(ThumbsPoolTest, DownloadsOnPoolThreadsReachTheUiThread) {
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  platform::UiCanvas canvas(400, 300);
  canvas.Tick(1, 1);
  UiObject* root = canvas.Root()->AddChild("root");
  root->Stretch();
  const std::string jpeg = jpegmaker::Make(64, 48);
  std::atomic<int> running{0}, peak{0}, calls{0};
  std::atomic<bool> hold{false};
  auto fetch = [&, jpeg](const std::string& url, std::string* err) -> std::optional<std::string> {
    const int now = ++running;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --running;
    if (url.find("bad") != std::string::npos) {
      *err = "timed out";
      return std::nullopt;
    }
    return jpeg;
  };
  platform::WorkerPool pool{8, 16};
  std::vector<UiRawImage*> imgs;
  {
    ZvThumbs t(pool, {fetch, nullptr});
    for (int i = 0; i < 40; ++i) {
      UiObject* o = root->AddChild("T");
      o->SetSizeDelta(Vec2(40, 30));
      imgs.push_back(o->AddComponent<UiRawImage>());
      t.LoadThumb((i % 10 == 9 ? "http://h/bad" : "http://h/ok") + std::to_string(i), imgs.back());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto settled = [&] { return t.Inflight() == 0 && t.Queued() == 0; };
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
      t.PumpThumbs();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(settled());
    for (int i = 0; i < 40; ++i) EXPECT_EQ(imgs[size_t(i)]->GetTexture() != nullptr, i % 10 != 9) << i;
    EXPECT_LE(peak.load(), ZvThumbs::kThumbMaxInflight);
    EXPECT_EQ(calls.load(), 40);
    // A download still running when the pipeline goes.
    hold = true;
    t.LoadThumb("http://h/late", imgs[0]);
  }
  hold = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (calls.load() < 41 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pool.Shutdown();
  root->Destroy();
  canvas.FreeDestroyed();
}

}  // namespace
