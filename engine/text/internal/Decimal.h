#pragma once

// The exact decimal digits that the number formats round on, and the custom-pattern
// engine, shared by the number, composite and buffer formatters of engine/text.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::engine::text_detail {

// ---- exact decimal digits -----------------------------------------------------

// |value| = 0.d1d2d3... x 10^pointPos, with no leading or trailing zero digits
// (zero has no digits). 1234.5 is {"12345", 4}; 0.0012 is {"12", -2}.
//
// The digits live inline: numbers are formatted every frame (a HUD's speed), and the
// exact expansion of a double has at most 767 significant digits.
class DigitString {
 public:
  static constexpr std::size_t kCapacity = 800;

  DigitString() = default;
  DigitString(const DigitString& other) : size_(other.size_) {
    std::copy_n(other.data_.data(), size_, data_.data());
  }
  DigitString& operator=(const DigitString& other) {
    size_ = other.size_;
    std::copy_n(other.data_.data(), size_, data_.data());
    return *this;
  }
  ~DigitString() = default;

  void assign(std::string_view text) {
    size_ = std::min(text.size(), kCapacity);
    std::copy_n(text.data(), size_, data_.data());
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  char back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  void shrink(std::size_t n) { size_ = std::min(size_, n); }
  // Only after a shrink: there is always room for one more.
  void push_front(char c) {
    std::copy_backward(data_.data(), data_.data() + size_, data_.data() + size_ + 1);
    data_[0] = c;
    ++size_;
  }
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  std::array<char, kCapacity>
      data_;  // NOLINT(cppcoreguidelines-pro-type-member-init): only size_ bytes are read
  std::size_t size_ = 0;
};

struct Decimal {
  bool negative = false;
  DigitString digits;
  int pointPos = 0;
  bool zero() const { return digits.empty(); }
};

// The exact decimal expansion of a finite double (every double has one: at most
// 1074 fractional digits).
Decimal ExactDecimal(double value);
Decimal IntegerDecimal(unsigned long long magnitude);
// Fixed point with `decimals` (clamped to 0..999) fractional digits, an exact half
// rounded away from zero; `group` puts "," between groups of three integer digits.
std::string FixedText(Decimal d, int decimals, bool group);
// "NaN", "Infinity" or "-Infinity" for a non-finite value, else nothing.
std::optional<std::string> NonFinite(double value);
// A custom pattern ('0', '#', '.', ',', '%', literals, up to three ';' sections).
std::string Custom(const Decimal& value, std::string_view pattern);

inline unsigned long long Magnitude(long long value) {
  return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}

// An integer given as sign and magnitude under a format string, so the whole unsigned
// 64-bit range fits (the composite formatter's; the number formats share it).
std::string FormatIntegral(bool negative, unsigned long long magnitude, std::string_view fmt);

}  // namespace tarn::engine::text_detail
