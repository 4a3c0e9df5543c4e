#pragma once

// An enumeration's values written out as text, from one table of (value, name) rows
// instead of a switch per enumeration. A value the table lacks (a number read from a
// newer save, a peer or a remote section) is not an error: it reads as its number, or
// as the fallback its caller names.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarn::engine {

template <class E>
struct EnumName {
  E value;
  const char* name;  // a literal: the row outlives every caller
};

// The row's name, or null when the table has no row for the value.
template <class E, std::size_t N>
constexpr const char* FindEnumName(E value, const EnumName<E> (&table)[N]) {
  for (const EnumName<E>& row : table) {
    if (row.value == value) return row.name;
  }
  return nullptr;
}

// The row's name, or `fallback` when there is none.
template <class E, std::size_t N>
constexpr const char* EnumNameOr(E value, const EnumName<E> (&table)[N], const char* fallback) {
  const char* name = FindEnumName(value, table);
  return name != nullptr ? name : fallback;
}

// The row's name, or the value's number ("7") when there is none.
template <class E, std::size_t N>
std::string EnumNameOrNumber(E value, const EnumName<E> (&table)[N]) {
  if (const char* name = FindEnumName(value, table)) return name;
  return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

}  // namespace tarn::engine
