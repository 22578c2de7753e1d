// TK_LINE_VIEW: which stretch of a one-line text a field of a given width shows. It measures
// only the characters near the view, character by character, so its cost does not grow with the
// length of the text. Positions are character boundaries, 0 to the text's size.
// A view borrows the text, the advances and the anchor that it is made on: it keeps references to
// them and must not outlive them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace toolkit {

class TK_LINE_VIEW {
 public:
  // The advance width of each 8-bit character.
  using ADVANCES = std::array<double, 256>;

  // Characters [first, last) are in view, the left edge of `first` at `x` from the view's left
  // edge; `x` is 0 or negative (a character cut by the left edge).
  struct SPAN {
    std::size_t first = 0;
    std::size_t last = 0;
    double x = 0;
  };

  // Where the view stands: the boundary at its left edge, or the one at its right edge. The
  // field keeps it between uses; a view changes it when it scrolls.
  struct ANCHOR {
    std::size_t position = 0;
    bool at_right = true;
  };

  TK_LINE_VIEW(const std::string& text, const ADVANCES& advances, double width, ANCHOR& anchor)
      : text_(text), advances_(advances), width_(width), anchor_(anchor) {}

  [[nodiscard]] SPAN span() const;
  // The x of boundary `position` in view, measured from the view's left edge; positions outside
  // the span lie left of 0 or right of the width.
  [[nodiscard]] double x_of(std::size_t position, const SPAN& span) const;
  // The boundary nearest to `x`; left of the view the one before the span, right of it the one
  // after, so that dragging past an edge scrolls.
  [[nodiscard]] std::size_t position_at(double x, const SPAN& span) const;
  // The character in view whose cell holds `x`, if any.
  [[nodiscard]] std::optional<std::size_t> character_at(double x, const SPAN& span) const;

  // Scrolls as little as needed for `position` to be in view.
  void show(std::size_t position);
  // Shows the end of the text, as after the text is set.
  void show_end() { anchor_ = {text_.size(), true}; }
  // Scrolls by `characters`, towards the end when positive.
  void scroll(std::ptrdiff_t characters);

 private:
  [[nodiscard]] double advance(std::size_t i) const {
    return advances_[static_cast<unsigned char>(text_[i])];
  }
  [[nodiscard]] SPAN span_from_left(std::size_t first) const;
  [[nodiscard]] SPAN span_to_right(std::size_t last) const;

  const std::string& text_;
  const ADVANCES& advances_;
  double width_;
  ANCHOR& anchor_;
};

}  // namespace toolkit
