// Pictures of assets: file names, the cache, size caps, and failures remembered until the file changes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/kit/ZvSprites.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/PlatformLog.h"

namespace {

// Gives each test an empty asset folder, a project whose asset table mixes good and odd
// extensions, and a record of the log lines. The sprite cache is a member too, so no picture or
// failure carries over between tests.
class SpritesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pictures are drawn with Qt, so the runtime is brought up first, in headless mode to need
    // no screen.
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps parallel runs apart. An empty TMPDIR counts as unset.
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv_sprites_" + std::to_string(::getpid());
    // Process ids are reused, so a folder left by a run that broke off is removed first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string err;
    auto json = ZvJson::Parse(R"({"assets":[{"hash":"imgA","ext":"png"},{"hash":"imgB","ext":""},
        {"hash":"jpg1","ext":"jpg"},{"hash":"sneaky","ext":"x/../y"},{"hash":"bad","ext":"png"}],
        "pages":[{"id":"p","widgets":[]}]})",
                              &err);
    ASSERT_TRUE(json) << err;
    proj = ZvProject::FromJObject(*json, &err);
    ASSERT_TRUE(proj) << err;
    platform::SetLogSink([this](platform::LogLevel, std::string_view line) { logs.emplace_back(line); });
  }
  void TearDown() override {
    // The sink writes into this fixture, so it must be gone before the fixture is destroyed.
    platform::SetLogSink({});
    std::filesystem::remove_all(dir);
  }
  // The format is passed explicitly and not taken from the name, so a .jpg file needs "JPG" as
  // well.
  void Png(const std::string& name, int w, int h, QColor c, const char* fmt = "PNG") {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(QString::fromStdString(dir + "/" + name), fmt));
  }
  void Raw(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next lookup.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  int Warnings(const std::string& hash) const {
    int n = 0;
    // The colon after the hash keeps a longer hash with the same beginning from being counted.
    for (const auto& l : logs) n += l.find("资源加载失败 " + hash + ":") != std::string::npos;
    return n;
  }

  std::string dir;
  std::shared_ptr<ZvProject> proj;
  std::vector<std::string> logs;
  ZvSprites sprites;
};

TEST_F(SpritesTest, FileNamesFollowTheAssetTable) {
  Png("imgA.png", 4, 2, Qt::red);
  Png("imgB.png", 3, 3, Qt::green);
  Png("extra.png", 2, 2, Qt::blue);
  Png("jpg1.jpg", 8, 8, Qt::white, "JPG");
  struct Case {
    const char* hash;
    bool found;
  };
  const Case cases[] = {
      {"imgA", true},  {"imgB", true},     // an empty extension means ".png"
      {"extra", true},                     // not listed: ".png" as well
      {"jpg1", true},  {"nofile", false},  // missing: silent
      {"", false},     {"../imgA", false}, {"a/b", false},
      {".", false},    {"..", false},      {"sneaky", false},  // listed with an extension that is not a plain name part
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hash);
    auto s = sprites.SpriteOf(dir, proj.get(), c.hash);
    EXPECT_EQ(c.found, s != nullptr);
  }
  auto a = sprites.SpriteOf(dir, proj.get(), "imgA");
  ASSERT_TRUE(a);
  // The same sprite comes back as long as the file is unchanged.
  EXPECT_EQ(a, sprites.SpriteOf(dir, proj.get(), "imgA"));  // cached
  EXPECT_EQ(4, a->GetTexture()->Width());
  EXPECT_EQ(platform::Vec2(0.5f, 0.5f), a->Pivot());
  EXPECT_EQ(100.f, a->PixelsPerUnit());
  // None of the lookups above may log, neither for missing files nor for refused names.
  EXPECT_TRUE(logs.empty());
  // A new cache holds no imgA yet, so the answer cannot come from an earlier lookup.
  ZvSprites fresh;
  EXPECT_EQ(nullptr, fresh.SpriteOf("", proj.get(), "imgA")) << "no run host, no pictures";
}

TEST_F(SpritesTest, UndecodableOrOversizedIsRememberedAndLoggedOnce) {
  Raw("bad.png", "this is not a picture");
  // A PNG header that declares 100000 x 100000 pixels.
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
  // The header string is given its length because it contains zero bytes. Zeros follow in place of
  // picture data, so a lookup can go by the declared size alone.
  Raw("huge.png", huge + std::string(64, '\0'));
  for (const char* hash : {"bad", "huge"}) {
    SCOPED_TRACE(hash);
    const int before = sprites.DecodeAttempts();
    // Thirty lookups stand for thirty drawn frames; they may cost one decode and one log line in
    // total.
    for (int frame = 0; frame < 30; ++frame) EXPECT_EQ(nullptr, sprites.SpriteOf(dir, proj.get(), hash));
    EXPECT_EQ(before + 1, sprites.DecodeAttempts()) << "a failure is not decoded again every frame";
    EXPECT_EQ(1, Warnings(hash));
  }
  // The file written again: tried once more, and now it decodes.
  Png("bad.png", 5, 5, Qt::red);
  EXPECT_NE(nullptr, sprites.SpriteOf(dir, proj.get(), "bad"));
  // A project applied: remembered failures are dropped and tried again.
  const int before = sprites.DecodeAttempts();
  sprites.Clear();
  EXPECT_EQ(nullptr, sprites.SpriteOf(dir, proj.get(), "huge"));
  EXPECT_EQ(before + 1, sprites.DecodeAttempts());
  // Clear also forgets that the failure was logged, so the same file is reported a second time.
  EXPECT_EQ(2, Warnings("huge"));
  // Drops the memory of a single hash, which brings one more decode and leaves other entries
  // alone.
  sprites.ForgetFailure("huge");
  EXPECT_EQ(nullptr, sprites.SpriteOf(dir, proj.get(), "huge"));
  EXPECT_EQ(before + 2, sprites.DecodeAttempts());
}

TEST_F(SpritesTest, PictureAtTheSideCapLoadsOneAboveDoesNot) {
  // The height of 2 keeps the pixel count small, so the length of the side alone decides. The cap
  // itself is still allowed.
  Png("edge.png", ZvSprites::kMaxSide, 2, Qt::red);
  Png("over.png", ZvSprites::kMaxSide + 1, 2, Qt::red);
  EXPECT_NE(nullptr, sprites.SpriteOf(dir, proj.get(), "edge"));
  EXPECT_EQ(nullptr, sprites.SpriteOf(dir, proj.get(), "over"));
}

}  // namespace
