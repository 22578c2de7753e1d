#include "toolkit/tk_line_view.h"

#include <algorithm>

namespace toolkit {

TK_LINE_VIEW::SPAN TK_LINE_VIEW::span() const {
  const std::size_t position = std::min(anchor_.position, text_.size());
  return anchor_.at_right ? span_to_right(position) : span_from_left(position);
}

// The characters from `first` on. When they end before the right edge and characters precede
// `first`, the end of the text goes against the right edge instead, so that no room stays empty.
TK_LINE_VIEW::SPAN TK_LINE_VIEW::span_from_left(std::size_t first) const {
  std::size_t last = first;
  double width = 0;
  while (last < text_.size() && width < width_) width += advance(last++);
  if (last == text_.size() && width < width_ && first > 0) return span_to_right(last);
  return {first, last, 0};
}

// The characters up to `last`, which ends at the right edge; a text that fits starts at the left.
TK_LINE_VIEW::SPAN TK_LINE_VIEW::span_to_right(std::size_t last) const {
  std::size_t first = last;
  double width = 0;
  while (first > 0 && width < width_) width += advance(--first);
  if (width < width_) return span_from_left(0);
  return {first, last, width_ - width};
}

double TK_LINE_VIEW::x_of(std::size_t position, const SPAN& span) const {
  if (position < span.first) return -1;
  if (position > span.last) return width_ + 1;
  double x = span.x;
  for (std::size_t i = span.first; i < position; ++i) x += advance(i);
  return x;
}

std::size_t TK_LINE_VIEW::position_at(double x, const SPAN& span) const {
  if (x < 0) return span.first == 0 ? 0 : span.first - 1;
  double left = span.x;
  for (std::size_t i = span.first; i < span.last; ++i) {
    const double right = left + advance(i);
    if (x < (left + right) / 2) return i;
    left = right;
  }
  if (x > width_ && left <= width_ && span.last < text_.size()) return span.last + 1;
  return span.last;
}

std::optional<std::size_t> TK_LINE_VIEW::character_at(double x, const SPAN& span) const {
  if (x < 0 || x >= width_) return std::nullopt;
  double left = span.x;
  for (std::size_t i = span.first; i < span.last; ++i) {
    left += advance(i);
    if (x < left) return i;
  }
  return std::nullopt;
}

void TK_LINE_VIEW::show(std::size_t position) {
  const double x = x_of(position, span());
  if (x < 0) {
    anchor_ = {position, false};
  } else if (x > width_) {
    anchor_ = {position, true};
  }
}

void TK_LINE_VIEW::scroll(std::ptrdiff_t characters) {
  const std::size_t first = span().first;
  const std::size_t distance = characters < 0 ? static_cast<std::size_t>(-characters) : 0;
  const std::size_t target = characters < 0 ? (distance > first ? 0 : first - distance)
                                            : std::min(text_.size(), first + static_cast<std::size_t>(characters));
  anchor_ = {target, false};
}

}  // namespace toolkit
