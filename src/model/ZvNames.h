// The texts of an enum's values in a table indexed by value, where value 0 stands for any other
// text: text to value and back.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

template <class E, size_t N>
E ZvEnumOf(const std::array<std::string_view, N>& names, std::string_view text) {
  if (text.empty()) return E{};
  for (size_t i = 1; i < N; ++i)
    if (names[i] == text) return static_cast<E>(i);
  return E{};
}

template <class E, size_t N>
std::string_view ZvEnumName(const std::array<std::string_view, N>& names, E value) {
  const auto i = static_cast<size_t>(value);
  return i < N ? names[i] : std::string_view();
}
