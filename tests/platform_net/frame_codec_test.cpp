// Frame codec: header bytes, splitting a stream at any cut, the length limit, whole-frame sends.
#include "platform/net/FrameCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_net/LoopbackPair.h"

using namespace platform;

namespace {

struct Got {
  uint8_t kind;
  std::string payload;
  bool operator==(const Got&) const = default;
};

std::vector<Got> Drain(FrameSplitter& s) {
  std::vector<Got> out;
  uint8_t kind = 0;
  std::string payload;
  while (s.Next(&kind, &payload) == FrameSplitter::Result::Frame) out.push_back({kind, payload});
  return out;
}

}  // namespace

TEST(FrameCodec, HeaderIsBigEndianLengthThenKind) {
  struct Case {
    uint32_t length;
    uint8_t kind;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 1, std::string("\x00\x00\x00\x00\x01", 5)},
      {0x01020304, 2, std::string("\x01\x02\x03\x04\x02", 5)},
      {67108864, 1, std::string("\x04\x00\x00\x00\x01", 5)},
      {0xffffffffu, 0xff, std::string("\xff\xff\xff\xff\xff", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(EncodeFrameHeader(c.length, c.kind), c.bytes);
    FrameHeader h = DecodeFrameHeader(c.bytes.data());
    EXPECT_EQ(h.length, c.length);
    EXPECT_EQ(h.kind, c.kind);
  }
}

TEST(FrameCodec, SplitterGivesTheSameFramesWhereverTheStreamIsCut) {
  const std::vector<Got> frames = {{1, "{\"t\":\"hello\"}"}, {1, ""}, {7, "skip"}, {2, std::string("\0\x01\xff", 3)}};
  std::string stream;
  for (const auto& f : frames) stream += EncodeFrameHeader(static_cast<uint32_t>(f.payload.size()), f.kind) + f.payload;
  // Every chunk size from one byte at a time to everything in one read.
  for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    FrameSplitter s(1024);
    std::vector<Got> got;
    for (size_t pos = 0; pos < stream.size(); pos += chunk) {
      s.Append(stream.data() + pos, std::min(chunk, stream.size() - pos));
      for (auto& g : Drain(s)) got.push_back(g);
    }
    EXPECT_EQ(got, frames);
    EXPECT_EQ(s.Buffered(), 0u);
  }
}

TEST(FrameCodec, LengthLimitIsInclusiveAndAnOverlongHeaderStopsTheSplitter) {
  constexpr uint32_t kMax = 67108864;
  FrameSplitter atLimit(kMax);
  std::string header = EncodeFrameHeader(kMax, 1);
  atLimit.Append(header.data(), header.size());
  uint8_t kind = 0;
  std::string payload;
  EXPECT_EQ(atLimit.Next(&kind, &payload), FrameSplitter::Result::NeedMore);  // waits for the body

  FrameSplitter over(kMax);
  std::string bad = EncodeFrameHeader(kMax + 1, 1) + EncodeFrameHeader(0, 1);
  over.Append(bad.data(), bad.size());
  uint32_t length = 0;
  EXPECT_EQ(over.Next(&kind, &payload, &length), FrameSplitter::Result::TooLong);
  EXPECT_EQ(length, kMax + 1);
  over.Append(bad.data() + 5, 5);
  EXPECT_EQ(over.Next(&kind, &payload), FrameSplitter::Result::TooLong);  // stays stopped
}

TEST(FrameCodec, SendFrameWritesHeaderAndPayloadWhole) {
  auto p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  std::string err;
  const std::string body(200000, 'b');
  ASSERT_EQ(SendFrame(p.client, 2, body, 5000, &err), IoStatus::Ok) << err;
  ASSERT_EQ(SendFrame(p.client, 1, "", 5000, &err), IoStatus::Ok) << err;
  std::string all(kFrameHeaderSize * 2 + body.size(), '\0');
  ASSERT_EQ(RecvExact(p.server, all.data(), all.size(), 5000, &err), IoStatus::Ok) << err;
  FrameSplitter s(1 << 20);
  s.Append(all.data(), all.size());
  EXPECT_EQ(Drain(s), (std::vector<Got>{{2, body}, {1, ""}}));
  Socket none;
  EXPECT_EQ(SendFrame(none, 1, "x", 100, &err), IoStatus::Error);
}
