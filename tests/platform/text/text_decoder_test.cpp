// GBK decoding on the system's code pages, the UTF-8 structure test, the UTF-8-or-GBK choice and
// the once-only lookup under concurrent first uses.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/text/TextDecoder.h"
#include "platform/text/Utf8.h"

namespace {

using platform::CodePages;
using platform::GbkLookup;
using platform::TextDecoder;

// Checks how bytes of uncertain encoding become UTF-8: the GBK decoder itself, the structure test
// that tells UTF-8 from GBK, the choice built on both, and the lookup that finds the decoder once
// and shares it. The byte tests use the system's own converter. The lookup tests put a counting
// source of code pages in its place, so that repeated or concurrent lookups become visible.
const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

std::shared_ptr<const TextDecoder> SystemGbk() { return platform::SystemCodePages().Open(936); }

TEST(Gbk, DecodesValidInvalidAndCutSequences) {
  auto gbk = SystemGbk();
  ASSERT_NE(gbk, nullptr) << "the system has no CP936 converter";
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // A bad trail byte costs only the lead byte and is then decoded afresh: 81 20 61 gives U+FFFD, a
  // space and "a", and 81 30 81 30 gives U+FFFD and "0" twice. The literal with "a" is split
  // because \x20a would be read as one hex escape.
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "abc 123", "abc 123"},
      {"two characters", "\xC4\xE3\xBA\xC3", "你好"},
      {"names and separator", "\xBF\xAA\xB3\xA1.mp4<\xBA\xA3\xB1\xA8.png", "开场.mp4<海报.png"},
      {"ideographic space", "\xA1\xA1", "\xE3\x80\x80"},
      {"single-byte euro", "\x80", "\xE2\x82\xAC"},
      {"lead byte cut at the end", "\xC4\xE3\xC4", "你" + kR},
      {"only a lead byte", "\xC4", kR},
      {"trail byte not allowed keeps the next byte",
       "\x81\x20"
       "a",
       kR + " a"},
      {"trail DEL", "\x81\x7F", kR + "\x7F"},
      {"0xFF between characters", "\xC4\xE3\xFF\xC4\xE3", "你" + kR + "你"},
      {"four-byte form is not code page 936", "\x81\x30\x81\x30", kR + "0" + kR + "0"},
      {"NUL passes", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gbk->Decode(c.in), c.out);
  }
  // Long input grows the output buffer several times; bad bytes spread through it.
  std::string in, want;
  // Each round adds 3 bytes of input and 6 of output, so 9000 bytes grow to 18000, and a character
  // may fall on any edge of the output buffer.
  for (int i = 0; i < 3000; ++i) {
    in += "\xC4\xE3\xFF";
    want += "你" + kR;
  }
  EXPECT_EQ(gbk->Decode(in), want);
}

TEST(Utf8Structure, ShapeOnlyAgainstStrictCheck) {
  struct Case {
    const char* what;
    std::string in;
    bool shaped;
    bool strict;
  };
  // The shape test only asks whether each lead byte is followed by the number of continuation
  // bytes it announces. C0 80 has that shape, though strict UTF-8 forbids the overlong form; F8
  // announces no length of up to four bytes and fails both.
  const Case cases[] = {
      {"empty", "", true, true},
      {"ascii", "GetMedia", true, true},
      {"chinese", "你好<海报.png", true, true},
      {"emoji", "\xF0\x9F\x98\x80", true, true},
      {"cut in the last character", "开场\xE6\xB5", false, false},
      {"lead byte alone at the end", "a\xC3", false, false},
      {"four-byte lead cut", "\xF0\x9F\x98", false, false},
      {"lone continuation", "a\x80", false, false},
      {"lead followed by ascii",
       "\xE4"
       "ab",
       false, false},
      {"11111xxx lead", "\xF8\x80\x80\x80\x80", false, false},
      {"0xFF", "\xFF", false, false},
      {"overlong passes the shape test", "\xC0\x80", true, false},
      {"surrogate passes the shape test", "\xED\xA0\x80", true, false},
      {"above U+10FFFF passes the shape test", "\xF4\x90\x80\x80", true, false},
      {"F7 lead passes the shape test", "\xF7\xBF\xBF\xBF", true, false},
      {"GBK text", "\xC4\xE3\xBA\xC3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::HasUtf8Structure(c.in), c.shaped);
    EXPECT_EQ(platform::IsValidUtf8(c.in), c.strict);
  }
}

TEST(Utf8OrGbk, ChoosesByStructure) {
  auto gbk = SystemGbk();
  ASSERT_NE(gbk, nullptr);
  struct Case {
    const char* what;
    std::string in;
    std::string withGbk;
    std::string withoutGbk;
  };
  // Without GBK the text is repaired as UTF-8. In the GBK names, D5 B9 happens to be a valid
  // two-byte character and stays, while CC, FC, C4 and E3 each become U+FFFD.
  const Case cases[] = {
      // "你好" in UTF-8 is also valid GBK ("浣犲ソ"): valid UTF-8 is never decoded as GBK.
      {"valid UTF-8 that is also GBK", "\xE4\xBD\xA0\xE5\xA5\xBD", "你好", "你好"},
      {"GBK names",
       "\xD5\xB9\xCC\xFC"
       "A<\xC4\xE3",
       "展厅A<你", "\xD5\xB9" + kR + kR + "A<" + kR + kR},
      // One breaking byte sends the whole text to GBK, its UTF-8 part included.
      {"one breaking byte", "\xE4\xBD\xA0\xFF", "浣" + kR + kR, "你" + kR},
      {"UTF-8 cut in its last character", "a\xE4\xBD", "a浣", "a" + kR},
      {"shaped but ill-formed stays UTF-8", "\xC0\x80", kR + kR, kR + kR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::DecodeUtf8OrFallback(c.in, gbk.get()), c.withGbk);
    EXPECT_EQ(platform::DecodeUtf8OrFallback(c.in, nullptr), c.withoutGbk);
  }
}

// Code pages that count lookups; `has936` decides whether GBK exists, `throws` makes it fail.
class CountingPages : public CodePages {
 public:
  bool has936 = false;
  bool throws = false;
  // Atomic because a faulty lookup could let several threads in at once, and the count must still
  // be right to show it.
  std::atomic<int> opens{0};
  std::shared_ptr<const TextDecoder> Open(int codePage) override {
    // Counted before the throw below, so a failed lookup is counted as well.
    opens.fetch_add(1);
    // A slow lookup keeps the other first callers waiting inside it.
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    if (throws) throw std::runtime_error("code page tables missing");
    return has936 && codePage == 936 ? platform::SystemCodePages().Open(936) : nullptr;
  }
};

TEST(GbkLookupOnce, MissingOrFailingPlatformReportsNoDecoderOnce) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "lookup throws" : "no code page 936");
    CountingPages pages;
    // The throwing round also shows that the exception does not leave Get: the caller sees a null
    // decoder, as if the code page did not exist.
    pages.throws = throws;
    GbkLookup lookup(pages);
    auto first = lookup.Get();
    EXPECT_EQ(first.decoder, nullptr);
    EXPECT_TRUE(first.firstUse);
    auto again = lookup.Get();
    EXPECT_EQ(again.decoder, nullptr);
    // A missing decoder is remembered like a found one. firstUse is true once only, so a caller
    // can report the lack a single time, and the open count stays at 1.
    EXPECT_FALSE(again.firstUse);
    EXPECT_EQ(pages.opens.load(), 1);
  }
}

TEST(GbkLookupOnce, ConcurrentFirstUsesWaitForOneLookup) {
  for (bool has936 : {true, false}) {
    SCOPED_TRACE(has936 ? "with GBK" : "without GBK");
    CountingPages pages;
    pages.has936 = has936;
    GbkLookup lookup(pages);
    constexpr int kThreads = 12;
    // Holds the threads until all 12 have arrived, so that their first calls to Get overlap.
    std::latch go(kThreads);
    std::vector<platform::GbkLookupResult> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed;
        // the joins below come before the slots are read.
        seen[i] = lookup.Get();
        // Every caller may use the decoder at once.
        if (seen[i].decoder) seen[i].firstUse = seen[i].firstUse && seen[i].decoder->Decode("\xC4\xE3") == "你";
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(pages.opens.load(), 1);
    int first = 0;
    for (const auto& r : seen) {
      first += r.firstUse ? 1 : 0;
      // All callers must share one decoder object, or all get null.
      EXPECT_EQ(r.decoder, seen[0].decoder);
    }
    // Exactly one caller is told it was first. With GBK present, a wrong decode in that caller
    // clears its flag and makes this sum 0.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(seen[0].decoder != nullptr, has936);
  }
}

TEST(GbkLookupOnce, ProcessLookupTakesInjectedPages) {
  CountingPages none;
  // The lookup behind GbkEnc belongs to the process, so it must be reset here: an earlier use
  // would otherwise have settled the answer already.
  platform::ResetGbkEnc(&none);
  auto a = platform::GbkEnc();
  EXPECT_EQ(a.decoder, nullptr);
  EXPECT_TRUE(a.firstUse);
  EXPECT_FALSE(platform::GbkEnc().firstUse);
  EXPECT_EQ(none.opens.load(), 1);

  // Also ends the use of the local object none before it is destroyed.
  platform::ResetGbkEnc(nullptr);  // the system's again
  auto b = platform::GbkEnc();
  ASSERT_NE(b.decoder, nullptr);
  // The reset starts a new lookup, so the first-use mark is given out again.
  EXPECT_TRUE(b.firstUse);
  EXPECT_EQ(b.decoder->Decode("\xBA\xC3"), "好");
  EXPECT_EQ(platform::GbkEnc().decoder, b.decoder);
}

}  // namespace
