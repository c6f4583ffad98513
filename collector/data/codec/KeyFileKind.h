// The check list and the font list are key files of one layout: the same sections and
// the same columns. Only their rows tell them apart, by SW_TYPE: every row of the font
// list is a font. Both programs judge a downloaded list by this before taking it.
#pragma once

#include <cstddef>
#include <string_view>

// True for the SW_TYPE of a font: the word "폰트" or its code "3".
bool IsFontSwType(std::wstring_view swType);

// Fed the SW_TYPE of every row of such a list, tells whether the rows make a list of the
// kind wanted: a font list holds fonts only; a check list is empty or holds a row that is
// no font. A font list in place of the check list would leave no program to recognise;
// a check list in place of the font list would report programs as fonts.
class ListKindOfRows {
 public:
  void AddRow(std::wstring_view swType) {
    ++rows_;
    fontsOnly_ = fontsOnly_ && IsFontSwType(swType);
  }
  bool IsFontList() const { return fontsOnly_; }
  bool IsCheckList() const { return rows_ == 0 || !fontsOnly_; }

 private:
  std::size_t rows_ = 0;
  bool fontsOnly_ = true;
};
