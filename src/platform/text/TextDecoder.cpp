// Code-page decoders on glibc iconv, the once-only GBK lookup and the UTF-8-or-fallback choice.
#include "platform/text/TextDecoder.h"

#include <errno.h>
#include <iconv.h>

#include <mutex>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

// Opens iconv converters by code page number and decodes bytes to UTF-8 through them, with U+FFFD
// where the input is bad. GbkEnc picks or makes the shared lookup under gProcessMu but runs it
// outside that lock; the lookup opens page 936 once and keeps the outcome. DecodeUtf8OrFallback
// tests the shape of the bytes before it chooses a decoder.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One iconv conversion to UTF-8; iconv descriptors carry state, so calls take turns.
class IconvDecoder : public TextDecoder {
 public:
  explicit IconvDecoder(iconv_t cd) : _cd(cd) {}
  ~IconvDecoder() override { iconv_close(_cd); }

  std::string Decode(std::string_view bytes) const override {
    std::lock_guard lock(_mu);
    // Clears any shift state the previous call left in the shared descriptor.
    iconv(_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(bytes.size() * 2 + 16);
    size_t used = 0;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      const size_t rc = iconv(_cd, &in, &inLeft, &dst, &dstLeft);
      // Taken before the error checks, because iconv also writes output and advances `in` when it
      // stops early.
      used = out.size() - dstLeft;
      if (rc != size_t(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ (invalid) or EINVAL (cut short at the end): one replacement, one byte skipped.
      out.resize(used);
      out += kReplacementUtf8;
      used = out.size();
      // Room for the rest again: 100 bytes left add 216.
      out.resize(used + inLeft * 2 + 16);
      ++in;
      --inLeft;
      iconv(_cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t _cd;
  mutable std::mutex _mu;
};

class IconvCodePages : public CodePages {
 public:
  std::shared_ptr<const TextDecoder> Open(int codePage) override {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    // iconv_open reports failure as -1, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_shared<IconvDecoder>(cd);
  }
};

std::mutex gProcessMu;
CodePages* gProcessPages = nullptr;         // nullptr: the system's
std::shared_ptr<GbkLookup> gProcessLookup;  // made on first use

}  // namespace

CodePages& SystemCodePages() {
  static IconvCodePages pages;
  return pages;
}

GbkLookupResult GbkLookup::Get() {
  bool ran = false;
  std::call_once(_once, [&] {
    ran = true;
    try {
      _decoder = _pages.Open(936);
    } catch (...) {
      // An exception leaving call_once would let the next Get run the lookup again.
      _decoder = nullptr;
    }
  });
  return {_decoder, ran};
}

GbkLookupResult GbkEnc() {
  std::shared_ptr<GbkLookup> lookup;
  {
    std::lock_guard lock(gProcessMu);
    if (!gProcessLookup)
      gProcessLookup = std::make_shared<GbkLookup>(gProcessPages ? *gProcessPages : SystemCodePages());
    // This copy keeps the lookup alive if ResetGbkEnc drops it before Get returns.
    lookup = gProcessLookup;
  }
  return lookup->Get();
}

void ResetGbkEnc(CodePages* pages) {
  std::lock_guard lock(gProcessMu);
  gProcessPages = pages;
  gProcessLookup.reset();
}

std::string DecodeUtf8OrFallback(std::string_view bytes, const TextDecoder* fallback) {
  if (!fallback || HasUtf8Structure(bytes)) return DecodeUtf8Lossy(bytes);
  return fallback->Decode(bytes);
}

}  // namespace platform
