// Legacy code-page decoding behind a small interface, and the process's one GBK lookup.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// Turns the bytes of one legacy encoding into UTF-8 text. Thread-safe.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  // Every invalid or cut sequence gives one U+FFFD and skips one byte; never fails.
  virtual std::string Decode(std::string_view bytes) const = 0;
};

// Where code-page decoders come from: the system's (glibc iconv), or a test's.
class CodePages {
 public:
  virtual ~CodePages() = default;
  // The decoder of a Windows code page number (936 is GBK), or nullptr when there is none.
  virtual std::shared_ptr<const TextDecoder> Open(int codePage) = 0;
};

// The system's code pages. Thread-safe; lives for the process.
CodePages& SystemCodePages();

struct GbkLookupResult {
  // nullptr: the platform has no GBK decoder.
  std::shared_ptr<const TextDecoder> decoder;
  // True for exactly one caller per lookup, the one that ran it (it logs the outcome once).
  bool firstUse = false;
};

// Looks GBK (code page 936) up in `pages` once, on the first Get; concurrent first calls wait for
// that one lookup and all see its result; a failing lookup counts as no decoder.
class GbkLookup {
 public:
  explicit GbkLookup(CodePages& pages) : _pages(pages) {}
  GbkLookup(const GbkLookup&) = delete;
  GbkLookup& operator=(const GbkLookup&) = delete;
  GbkLookupResult Get();

 private:
  CodePages& _pages;
  std::once_flag _once;
  std::shared_ptr<const TextDecoder> _decoder;  // written once, inside _once
};

// The process's GBK decoder, looked up in the installed code pages on first use.
GbkLookupResult GbkEnc();
// Tests: the next GbkEnc looks up afresh in `pages` (not owned; nullptr: the system's).
void ResetGbkEnc(CodePages* pages);

// UTF-8 when the bytes have UTF-8 structure (HasUtf8Structure) or there is no fallback decoder;
// otherwise the fallback's decoding. Ill-formed parts become U+FFFD either way.
std::string DecodeUtf8OrFallback(std::string_view bytes, const TextDecoder* fallback);

}  // namespace platform
