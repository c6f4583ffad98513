// A growable byte text and the small formatter that appends to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Bytes with a zero byte always after them. Data() is null while nothing has been
// stored; assigning an empty text gives the storage back.
class NarrowBuffer {
 public:
  NarrowBuffer() = default;
  explicit NarrowBuffer(std::string_view text) { Assign(text); }

  void Assign(std::string_view text);
  // An empty text changes nothing (a buffer without data keeps none).
  void Append(std::string_view text);
  void AppendChar(char c);
  void AppendByte(std::uint8_t b);

  const char* Data() const { return hasData_ ? text_.c_str() : nullptr; }
  std::size_t Length() const { return text_.size(); }
  std::string_view View() const { return text_; }
  const std::string& Str() const { return text_; }
  bool Empty() const { return text_.empty(); }

 private:
  std::string text_;
  bool hasData_ = false;
};

// One argument of FormatText.
struct FormatArg {
  enum Kind { Int, Double, Text, Byte } kind;
  long long i = 0;
  double d = 0;
  std::string_view s;
  FormatArg(int v) : kind(Int), i(v) {}
  FormatArg(double v) : kind(Double), d(v) {}
  FormatArg(const char* v) : kind(Text), s(v ? v : "") {}
  FormatArg(std::string_view v) : kind(Text), s(v) {}
  FormatArg(char v) : kind(Byte), i(static_cast<unsigned char>(v)) {}
};

// Appends format to out: %c a byte, %s a text, %d an int, %f and %lf a double; a '%'
// followed by anything else is kept with that character. A directive without an
// argument left appends nothing.
void FormatText(NarrowBuffer& out, const char* format, std::initializer_list<FormatArg> args);
