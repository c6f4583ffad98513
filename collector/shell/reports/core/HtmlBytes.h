// Code page 949 HTML text built piece by piece: literal pieces as they stand, data
// cells HTML-escaped, numbers in decimal. Pieces of plain ASCII are copied byte for byte;
// others go through the CP949 encoder (a character without a CP949 form becomes '?').
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "collector/data/codec/Table.h"

class HtmlBytes {
 public:
  // A literal piece of the page.
  HtmlBytes& Text(std::wstring_view text);
  // A data cell: & < > " ' become entities, everything else is kept.
  HtmlBytes& Cell(std::wstring_view text);
  HtmlBytes& Cell(const std::wstring& text) { return Cell(std::wstring_view(text)); }
  HtmlBytes& Cell(const wchar_t* text) { return Cell(std::wstring_view(text)); }
  HtmlBytes& Cell(const CellRef& text);
  // A data cell whose "<BR>" pieces are line separators (an address text of the
  // agent): each separator becomes `lineBreak`, the rest is escaped as by Cell.
  HtmlBytes& CellWithBreaks(std::wstring_view text, std::wstring_view lineBreak);
  HtmlBytes& Int(long long value);
  // Bytes already in code page 949.
  HtmlBytes& Raw(const std::vector<std::uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  std::vector<std::uint8_t>& bytes() { return out_; }
  std::size_t size() const { return out_.size(); }
  void reserve(std::size_t n) { out_.reserve(n); }

 private:
  template <class Get>
  void AppendCell(std::size_t n, Get get);

  std::vector<std::uint8_t> out_;
  std::wstring scratch_;
};

// The line separator the agent writes between the parts of an address text.
inline constexpr std::wstring_view kLineSeparator = L"<BR>";

// The text with & < > " ' replaced by their entities.
std::wstring HtmlEscape(std::wstring_view text);
// An address text that holds an error page instead of an address keeps only its part
// before the first "<BR>" (nothing when it holds none). `markers`: the texts that make
// it an error page.
std::wstring CutAddressAtBr(const std::wstring& text, std::initializer_list<std::wstring_view> markers);
