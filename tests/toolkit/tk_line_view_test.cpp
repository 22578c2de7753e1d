// TK_LINE_VIEW on its own, with made-up advances: which characters a view shows and where, for
// texts that fit, fill the view exactly, run one character past its edge or are cut by its left
// edge, anchored at the left or the right, and for the empty text.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/tk_line_view.h"

using toolkit::TK_LINE_VIEW;

namespace {

// Every character is 10 wide, but '9', which is 12.
TK_LINE_VIEW::ADVANCES advances() {
  TK_LINE_VIEW::ADVANCES widths{};
  widths.fill(10);
  widths['9'] = 12;
  return widths;
}

constexpr double view_width = 50;
constexpr std::optional<std::size_t> none = std::nullopt;

struct CASE {
  const char* what;
  std::string text;
  TK_LINE_VIEW::ANCHOR anchor;
  TK_LINE_VIEW::SPAN span;
  std::vector<std::pair<std::size_t, double>> x_of;                       // position, x
  std::vector<std::pair<double, std::size_t>> position_at;                // x, nearest position
  std::vector<std::pair<double, std::optional<std::size_t>>> character_at;  // x, character
};

TEST(LineView, ShowsTheStretchThatTheAnchorAndTheWidthGive) {
  const CASE cases[] = {
      {"fits, anchored right: stands at the left", "123", {3, true}, {0, 3, 0},
       {{0, 0}, {2, 20}, {3, 30}},
       {{-5, 0}, {4, 0}, {6, 1}, {29, 3}, {45, 3}, {80, 3}},
       {{0, 0}, {9.5, 0}, {10, 1}, {29, 2}, {30, none}, {-1, none}}},
      {"fits, anchored left past the start", "123", {1, false}, {0, 3, 0}, {{1, 10}}, {{14, 1}}, {{15, 1}}},
      {"fills the view exactly", "12345", {5, true}, {0, 5, 0},
       {{0, 0}, {5, 50}},
       {{-1, 0}, {49, 5}, {60, 5}},
       {{49.5, 4}, {50, none}}},
      {"one past the edge, anchored right: the first character is out", "123456", {6, true}, {1, 6, 0},
       {{0, -1}, {1, 0}, {6, 50}},
       {{-1, 0}, {4, 1}, {60, 6}},
       {{0, 1}, {49, 5}}},
      {"one past the edge, anchored left: the last character is out", "123456", {0, false}, {0, 5, 0},
       {{0, 0}, {5, 50}, {6, 51}},
       {{-1, 0}, {49, 5}, {60, 6}},
       {{0, 0}, {49, 4}, {50, none}}},
      {"cut by the left edge", "99999", {5, true}, {0, 5, -10},
       {{0, -10}, {1, 2}, {5, 50}},
       {{-3, 0}, {-4, 0}, {1, 1}, {55, 5}},
       {{0, 0}, {1.9, 0}, {2, 1}, {49, 4}}},
      {"anchored left near the end: the end goes against the right edge", "1234567", {4, false}, {2, 7, 0},
       {{1, -1}, {2, 0}, {7, 50}},
       {{-1, 1}, {26, 5}},
       {{25, 4}}},
      {"empty", "", {0, true}, {0, 0, 0}, {{0, 0}}, {{-5, 0}, {0, 0}, {30, 0}}, {{0, none}, {5, none}}},
  };
  const TK_LINE_VIEW::ADVANCES widths = advances();
  for (const CASE& c : cases) {
    TK_LINE_VIEW::ANCHOR anchor = c.anchor;
    const TK_LINE_VIEW view(c.text, widths, view_width, anchor);
    const TK_LINE_VIEW::SPAN span = view.span();
    EXPECT_EQ(span.first, c.span.first) << c.what;
    EXPECT_EQ(span.last, c.span.last) << c.what;
    EXPECT_EQ(span.x, c.span.x) << c.what;
    for (const auto& [position, x] : c.x_of) {
      EXPECT_EQ(view.x_of(position, span), x) << c.what << ", x of " << position;
    }
    for (const auto& [x, position] : c.position_at) {
      EXPECT_EQ(view.position_at(x, span), position) << c.what << ", position at " << x;
    }
    for (const auto& [x, character] : c.character_at) {
      EXPECT_EQ(view.character_at(x, span), character) << c.what << ", character at " << x;
    }
  }
}

}  // namespace
