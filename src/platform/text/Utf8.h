// UTF-8 validation, lossy decoding and UTF-16 conversion without any locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The structural test of a reply that may be UTF-8 or a legacy encoding: true when every byte of
// 0x80 or above is a lead byte (110xxxxx, 1110xxxx, 11110xxx) followed by all its continuation
// bytes (10xxxxxx), so a text cut inside its last character fails. Overlong forms, surrogates and
// values above U+10FFFF pass: only the shape is tested.
bool HasUtf8Structure(std::string_view bytes);

// Well-formed UTF-8 text; every ill-formed subsequence becomes one U+FFFD.
std::string DecodeUtf8Lossy(std::string_view bytes);

// UTF-16 units of the text (ill-formed bytes become U+FFFD first).
std::u16string ToUtf16(std::string_view bytes);

// UTF-8 text of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view units);

// Appends the UTF-8 form of one code point (a valid scalar value).
void AppendUtf8(std::string& out, char32_t cp);

// The longest start of the text of at most maxBytes that does not end inside a UTF-8 sequence
// (for bytes that are not UTF-8 there, simply the first maxBytes).
std::string_view Utf8Head(std::string_view text, size_t maxBytes);

// Number of UTF-16 units the text has after lossy decoding.
size_t Utf16Length(std::string_view bytes);

}  // namespace platform
