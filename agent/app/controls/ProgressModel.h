// Range, position and step of a progress bar with the rules of the standard progress
// control, the bouncing marquee, and the fractions, texts and bar spans the two
// owner-painted bars draw. No window code, so all of it is testable without a display.
#pragma once

#include <cstdint>
#include <string>

struct ProgressRange {
  int iLow;
  int iHigh;
};

// Old bounds as the range messages return them: high word the upper bound, low word
// the lower bound (each cut to 16 bits).
constexpr std::uint32_t PackProgressRange(int low, int high) {
  return (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFFu);
}

class ProgressModel {
 public:
  // Size of the marquee block in per cent of the bar.
  static constexpr int kMarqueeBlockPercent = 20;

  // 16-bit range: each bound is an unsigned word. Returns the old bounds packed.
  std::uint32_t SetRange(std::uint16_t low, std::uint16_t high) { return SetRange32(low, high); }
  std::uint32_t SetRange32(int low, int high);
  // Fills range when given; returns the lower bound when wantLow, else the upper one.
  int GetRange(bool wantLow, ProgressRange* range = nullptr) const;
  int Low() const { return m_low; }
  int High() const { return m_high; }

  // Position kept between the lower bound and UpperLimit(). Return the old position.
  int SetPos(int pos);
  int DeltaPos(int delta);
  int GetPos() const { return m_pos; }
  // Returns the old step.
  int SetStep(int step);
  int GetStep() const { return m_step; }
  // Advances by the step; a value beyond a bound wraps in from the other bound.
  // Returns the old position.
  int StepIt();

  bool IsMarquee() const { return m_marquee; }
  void SetMarqueeStyle(bool on) { m_marquee = on; }
  // The high bound; in marquee style the high bound plus the block, so the block can
  // slide fully out at the end: high * (100 + block) / 100, rounded.
  int UpperLimit() const;
  // One marquee tick: turns the direction (+1 or -1) at the upper limit and at the
  // lower bound, then moves the position one unit that way.
  void MarqueeTick(int& direction);

 private:
  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
  bool m_marquee = false;
};

// (pos - low) / (high - low); 0 when the range is empty or reversed.
double TextProgressFraction(int low, int high, int pos);
// pos / (high - low); 0 when the range is empty or reversed (never divides by zero).
double PercentBarFraction(int low, int high, int pos);

// Text of the percentage bar: "%.2f%%" of fraction * 100; empty at 2 % and below.
std::wstring PercentBarText(double fraction);
// Text of the text bar: the window text, followed by "%d%%" of fraction * 100 rounded
// when showPercent is set.
std::wstring TextProgressText(const std::wstring& windowText, bool showPercent, double fraction);

// A part of the bar along its extent, in pixels from the bar's start (left, or bottom
// for a vertical bar); end is exclusive. Always inside 0..extent.
struct BarSpan {
  int start;
  int end;
  bool empty() const { return end <= start; }
};
// Filled part of a plain bar: fraction * extent from the start.
BarSpan PlainBarSpan(double fraction, int extent);
// Marquee block: blockPercent of the extent (rounded), ending at fraction * extent.
BarSpan MarqueeBlockSpan(double fraction, int extent, int blockPercent);

// Blocks of the segmented percentage bar: 18 blocks across, each 2 pixels after the
// previous one.
struct BlockLayout {
  int blockSize;   // (extent - 18) / 18, truncated, at least 0
  int blockCount;  // fraction * 18 + 0.9, truncated, between 0 and 18
};
BlockLayout PercentBarBlocks(double fraction, int extent);
