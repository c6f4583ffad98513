/*
 * Does the arithmetic of the progress bars: it keeps range, position and step, and turns them into
 * fractions, texts and pixel spans. Position changes, from DeltaPos, StepIt and MarqueeTick too,
 * end in SetPos, which applies the bounds. The free functions hold no state: a fraction is
 * computed first, then passed on for the text and the spans.
 */
#include "agent/app/controls/ProgressModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text.h"

// The position is left alone here; the next SetPos applies the new bounds.
std::uint32_t ProgressModel::SetRange32(int low, int high) {
  const std::uint32_t old = PackProgressRange(m_low, m_high);
  m_low = low;
  m_high = high;
  return old;
}

int ProgressModel::GetRange(bool wantLow, ProgressRange* range) const {
  if (range != nullptr) {
    range->iLow = m_low;
    range->iHigh = m_high;
  }
  return wantLow ? m_low : m_high;
}

int ProgressModel::UpperLimit() const {
  if (!m_marquee) return m_high;
  // A high bound of 100 gives 120 in marquee style. Computed in double because the product can
  // exceed an int, then clamped before the cast.
  const double limit = std::round(static_cast<double>(m_high) * (100 + kMarqueeBlockPercent) / 100.0);
  return static_cast<int>(std::clamp(limit, double(INT32_MIN), double(INT32_MAX)));
}

int ProgressModel::SetPos(int pos) {
  const int old = m_pos;
  // Raised to the lower bound first, then lowered to the upper limit, so a reversed
  // range ends at the upper limit.
  if (pos < m_low) pos = m_low;
  const int limit = UpperLimit();
  if (pos > limit) pos = limit;
  m_pos = pos;
  return old;
}

int ProgressModel::DeltaPos(int delta) {
  // The sum is taken in 64 bits, so a large delta stops at the int limits instead of overflowing.
  const std::int64_t value = std::clamp<std::int64_t>(std::int64_t(m_pos) + delta, INT32_MIN, INT32_MAX);
  return SetPos(static_cast<int>(value));
}

int ProgressModel::SetStep(int step) {
  const int old = m_step;
  m_step = step;
  return old;
}

int ProgressModel::StepIt() {
  // 64-bit so a huge step or range cannot overflow on the way.
  std::int64_t value = std::int64_t(m_pos) + m_step;
  // The overshoot carries over to the other end. In 0 to 100 with step 10, 95 goes to 105 and
  // wraps to 5; with step -10, 3 goes to -7 and wraps to 93. An overshoot larger than the range is
  // limited by SetPos.
  if (value < m_low) value = std::int64_t(m_high) - (std::int64_t(m_low) - value);
  if (value > m_high) value = std::int64_t(m_low) + (value - m_high);
  value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
  return SetPos(static_cast<int>(value));
}

// The caller keeps direction between ticks; zero counts as forward. With an upper limit of 120, a
// tick at 120 turns the direction and moves to 119.
void ProgressModel::MarqueeTick(int& direction) {
  const int pos = m_pos;
  if (direction >= 0) {
    if (pos >= UpperLimit()) direction = -1;
  } else if (pos <= m_low) {
    direction = +1;
  }
  if (direction >= 0) direction = +1;
  // One more unit would overflow the int.
  if (pos == INT32_MAX && direction > 0) return;
  if (pos == INT32_MIN && direction < 0) return;
  SetPos(pos + direction);
}

double TextProgressFraction(int low, int high, int pos) {
  if (low >= high) return 0.0;
  // Converted before subtracting, so wide ranges cannot overflow. Position 75 in 50 to 150 gives
  // 0.25.
  return (static_cast<double>(pos) - low) / (static_cast<double>(high) - low);
}

double PercentBarFraction(int low, int high, int pos) {
  if (low >= high) return 0.0;
  return static_cast<double>(pos) / (static_cast<double>(high) - low);
}

std::wstring PercentBarText(double fraction) {
  // Written as a negated test so that NaN also gives no text. 0.02 gives none, 0.256 gives
  // "25.60%".
  if (!(fraction > 0.02)) return std::wstring();
  return plat::Format(L"%.2f%%", fraction * 100.0);
}

std::wstring TextProgressText(const std::wstring& windowText, bool showPercent, double fraction) {
  std::wstring text = windowText;
  if (showPercent) text += plat::Format(L"%d%%", static_cast<int>(std::lround(fraction * 100.0)));
  return text;
}

namespace {

// fraction * extent truncated toward zero, kept within 0..extent.
int ScaledOffset(double fraction, int extent) {
  const double v = std::trunc(fraction * extent);
  // std::clamp needs its lower bound not above the upper one, hence the guard against a negative
  // extent.
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::max(extent, 0))));
}

}  // namespace

BarSpan PlainBarSpan(double fraction, int extent) {
  return BarSpan{0, ScaledOffset(fraction, extent)};
}

BarSpan MarqueeBlockSpan(double fraction, int extent, int blockPercent) {
  if (extent <= 0) return BarSpan{0, 0};
  const int block = static_cast<int>(std::lround(static_cast<double>(blockPercent) * extent / 100.0));
  // The block's end may lie beyond the bar while it slides out: compute unclamped.
  const double rawEnd = std::trunc(fraction * extent);
  // With extent 200 and 20 per cent the block is 40 pixels: fraction 0.5 gives 60 to 100, 0.1
  // gives 0 to 20, and 1.2 gives an empty span at 200.
  const double rawStart = rawEnd - block;
  const auto clampOffset = [extent](double v) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(extent)));
  };
  return BarSpan{clampOffset(rawStart), clampOffset(rawEnd)};
}

BlockLayout PercentBarBlocks(double fraction, int extent) {
  BlockLayout layout{};
  // Extents below 36 give size 0; the painter then draws no blocks.
  layout.blockSize = std::max(0, (extent - 18) / 18);
  // Adding 0.9 shows a block once a tenth of it is reached: fraction 0.01 gives 1.08, so one
  // block, and 0.5 gives 9.9, so nine.
  const double count = std::trunc(fraction * 18.0 + 0.9);
  layout.blockCount = static_cast<int>(std::clamp(count, 0.0, 18.0));
  return layout;
}
