// Frame codec: whole frames out of arbitrary read boundaries, the length limit, zero-length frames.
#include <gtest/gtest.h>

#include "host/ZvFrame.h"

namespace {

// Checks the frame codec by encoding frames, feeding the bytes to a ZvFrameReader and comparing
// what comes out. Drain calls Next until it returns something other than Frame and copies each
// payload into its own string, so the list does not depend on the reader's buffer. It only ever
// sets tooLong to true, so a caller must clear the flag first.
std::vector<std::pair<int, std::string>> Drain(ZvFrameReader& r, bool* tooLong = nullptr) {
  std::vector<std::pair<int, std::string>> out;
  ZvFrameReader::Frame f;
  for (;;) {
    auto res = r.Next(&f);
    if (res == ZvFrameReader::Result::TooLong && tooLong) *tooLong = true;
    if (res != ZvFrameReader::Result::Frame) break;
    out.emplace_back(f.kind, std::string(f.payload));
  }
  return out;
}

TEST(Frame, HeaderIsBigEndianLengthThenKind) {
  // The size 7 (4 length bytes, 1 kind byte, 2 payload bytes) must be given, since a plain C
  // string would end at the first zero byte.
  EXPECT_EQ(EncodeFrame(1, "{}"), std::string("\x00\x00\x00\x02\x01{}", 7));
  EXPECT_EQ(EncodeFrameHeader(0x01020304, 2), std::string("\x01\x02\x03\x04\x02", 5));
  EXPECT_EQ(EncodeFrame(2, ""), std::string("\x00\x00\x00\x00\x02", 5));
}

TEST(Frame, FramesComeOutWholeWhateverTheReadBoundaries) {
  std::string big(200000, 'x');
  // 7 is odd, so the pattern runs through all 256 byte values, including zeros that resemble
  // header bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  std::string stream = EncodeFrame(1, "{\"t\":\"a\"}") + EncodeFrame(1, "") + EncodeFrame(7, "skip") +
                       EncodeFrame(2, big) + EncodeFrame(1, "{\"t\":\"b\"}");
  for (size_t step : {size_t{1}, size_t{3}, size_t{5}, size_t{4096}, size_t{65536}, stream.size()}) {
    SCOPED_TRACE(step);
    ZvFrameReader r(1 << 20);
    std::vector<std::pair<int, std::string>> got;
    for (size_t off = 0; off < stream.size(); off += step) {
      r.Append(std::string_view(stream).substr(off, step));
      for (auto& f : Drain(r)) got.push_back(std::move(f));
    }
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (std::pair<int, std::string>{1, "{\"t\":\"a\"}"}));
    EXPECT_EQ(got[1], (std::pair<int, std::string>{1, ""}));
    EXPECT_EQ(got[2], (std::pair<int, std::string>{7, "skip"}));
    EXPECT_EQ(got[3].second, big);
    EXPECT_EQ(got[4], (std::pair<int, std::string>{1, "{\"t\":\"b\"}"}));
    EXPECT_EQ(r.Buffered(), 0u);
  }
}

TEST(Frame, LengthLimitIsInclusive) {
  const size_t limit = 67108864;
  struct Case {
    uint32_t len;
    bool tooLong;
  } cases[] = {{static_cast<uint32_t>(limit), false}, {static_cast<uint32_t>(limit + 1), true}, {0xFFFFFFFFu, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.len);
    ZvFrameReader r(limit);
    r.Append(EncodeFrameHeader(c.len, 2));
    // Seven bytes never complete a payload of 67108864, so at the limit the reader yields neither
    // a frame nor TooLong.
    r.Append("partial");
    bool tooLong = false;
    EXPECT_TRUE(Drain(r, &tooLong).empty());
    EXPECT_EQ(tooLong, c.tooLong);
  }
}

}  // namespace
