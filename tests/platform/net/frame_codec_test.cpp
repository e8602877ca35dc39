// Frame codec: header bytes, reading a stream cut anywhere, the length limit, the receive buffer's
// size, whole-frame sends.
#include "platform/net/FrameCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/LoopbackPair.h"

using namespace platform;

namespace {

struct Got {
  uint8_t kind;
  std::string payload;
  bool operator==(const Got&) const = default;
};

std::vector<Got> Drain(FrameReader& r, FrameReader::Result* last = nullptr) {
  std::vector<Got> out;
  FrameReader::Frame f;
  FrameReader::Result res;
  while ((res = r.Next(&f)) == FrameReader::Result::Frame) out.push_back({f.kind, std::string(f.payload)});
  if (last) *last = res;
  return out;
}

// Reads `stream` the way a socket reader does: into the reader's own room, `step` bytes at most.
std::vector<Got> ReadInSteps(FrameReader& r, std::string_view stream, size_t step) {
  std::vector<Got> got;
  while (!stream.empty()) {
    std::span<char> room = r.WriteRoom(step);
    size_t n = std::min(room.size(), stream.size());
    std::memcpy(room.data(), stream.data(), n);
    r.Commit(n);
    stream.remove_prefix(n);
    for (auto& g : Drain(r)) got.push_back(g);
  }
  return got;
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

TEST(FrameCodec, ReaderGivesTheSameFramesWhereverTheStreamIsCut) {
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::vector<Got> frames = {{1, "{\"t\":\"hello\"}"},          {1, ""},  {7, "skip"},
                                   {2, std::string("\0\x01\xff", 3)}, {2, big}, {1, "{}"}};
  std::string stream;
  for (const auto& f : frames) stream += EncodeFrame(f.kind, f.payload);
  EXPECT_EQ(EncodeFrame(1, "{}"), std::string("\x00\x00\x00\x02\x01{}", 7));
  // Every cut of the small frames, and reads of the sizes sockets give.
  std::vector<size_t> steps;
  for (size_t s = 1; s <= 40; ++s) steps.push_back(s);
  for (size_t s : {size_t{4096}, size_t{65536}, stream.size()}) steps.push_back(s);
  for (size_t step : steps) {
    SCOPED_TRACE(step);
    FrameReader copied(1 << 20);
    std::vector<Got> got;
    for (size_t pos = 0; pos < stream.size(); pos += step) {
      copied.Append(std::string_view(stream).substr(pos, step));
      for (auto& g : Drain(copied)) got.push_back(g);
    }
    EXPECT_EQ(got, frames);
    EXPECT_EQ(copied.Buffered(), 0u);
    FrameReader direct(1 << 20);
    EXPECT_EQ(ReadInSteps(direct, stream, step), frames);
    EXPECT_EQ(direct.Buffered(), 0u);
  }
}

TEST(FrameCodec, LengthLimitIsInclusiveAndAnOverlongHeaderStopsTheReader) {
  constexpr uint32_t kMax = 67108864;
  struct Case {
    uint32_t length;
    FrameReader::Result result;
  } cases[] = {{kMax, FrameReader::Result::NeedMore},  // waits for the body
               {kMax + 1, FrameReader::Result::TooLong},
               {0xffffffffu, FrameReader::Result::TooLong}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    FrameReader r(kMax);
    r.Append(EncodeFrameHeader(c.length, 1) + "partial");
    FrameReader::Result last;
    EXPECT_TRUE(Drain(r, &last).empty());
    EXPECT_EQ(last, c.result);
    r.Append(EncodeFrame(1, "{}"));
    EXPECT_TRUE(Drain(r, &last).empty());  // an overlong header stays in the way
    EXPECT_EQ(last, c.result);
  }
}

// A 64 MiB frame takes exactly its own size; the buffer is back to its base size once it is done
// (not twice the frame, and not kept for the rest of the connection).
TEST(FrameCodec, ReceiveBufferGrowsToTheFrameOnlyAndShrinksAfterIt) {
  constexpr uint32_t kMax = 67108864;
  struct Case {
    uint32_t length;
    size_t during;  // capacity while the frame is assembled
    size_t after;   // capacity once the next small frame is being read
  } cases[] = {{kMax, kFrameHeaderSize + kMax, FrameReader::kBaseCapacity},
               {1u << 20, kFrameHeaderSize + (1u << 20), kFrameHeaderSize + (1u << 20)},  // kept for the next chunk
               {1000, FrameReader::kBaseCapacity, FrameReader::kBaseCapacity}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    FrameReader r(kMax);
    const std::string header = EncodeFrameHeader(c.length, 2);
    std::span<char> room = r.WriteRoom(65536);
    std::memcpy(room.data(), header.data(), header.size());
    r.Commit(header.size());
    size_t left = c.length;
    size_t most = 0;
    while (left > 0) {
      room = r.WriteRoom(65536);
      ASSERT_FALSE(room.empty());
      size_t n = std::min(room.size(), left);
      std::memset(room.data(), 'p', n);  // the reader's own room, no copy
      r.Commit(n);
      left -= n;
      most = std::max(most, r.Capacity());
    }
    EXPECT_EQ(most, c.during);
    FrameReader::Frame f;
    ASSERT_EQ(r.Next(&f), FrameReader::Result::Frame);
    EXPECT_EQ(f.payload.size(), c.length);
    EXPECT_EQ(f.payload.back(), 'p');
    r.Append(EncodeFrame(1, "{}"));
    EXPECT_EQ(r.Capacity(), c.after);
    EXPECT_EQ(Drain(r), (std::vector<Got>{{1, "{}"}}));
  }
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
  FrameReader r(1 << 20);
  r.Append(all);
  EXPECT_EQ(Drain(r), (std::vector<Got>{{2, body}, {1, ""}}));
  Socket none;
  EXPECT_EQ(SendFrame(none, 1, "x", 100, &err), IoStatus::Error);
}
