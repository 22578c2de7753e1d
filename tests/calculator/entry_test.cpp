// Entry and evaluation through the buttons: the state after each kind of press, the display
// forms, the left-to-right fold and the refused divisions and powers.
#include <gtest/gtest.h>

#include <string>

#include "calculator/calculator_fixture.h"

namespace {

using calculator_test::CALCULATOR;

struct STATE_CASE {
  const char* presses;
  const char* stack;
  const char* number;
  const char* display;
};

class Entry : public CALCULATOR {
 protected:
  void expect_state(const STATE_CASE& c) {
    EXPECT_EQ(stack(), c.stack) << "after " << c.presses;
    EXPECT_EQ(number(), c.number) << "after " << c.presses;
    EXPECT_EQ(text(), c.display) << "after " << c.presses;
  }
};

TEST_F(Entry, StartsEmpty) { expect_state({"nothing", "", "0", ""}); }

// One case per kind of press that the buttons give (BackSpace is in the keyboard tests), then the
// display forms and the result as the number being typed.
TEST_F(Entry, EachSequenceLeavesItsStackNumberAndDisplay) {
  const STATE_CASE cases[] = {
      {"C", "", "0", ""},
      {"12+3C", "", "0", ""},
      {"12+3=45C", "", "0", ""},
      // A digit: number x 10 + digit, away from zero for a negative number.
      {"7", "", "7", "7"},
      {"12+3", "12+", "3", "12+3"},
      {"1~2", "", "-12", "-12"},
      {"0", "", "0", ""},
      {"000", "", "0", ""},
      {"12+03", "12+", "3", "12+3"},
      // +/-: the opposite; nothing typed stays 0.
      {"5~", "", "-5", "-5"},
      {"5~~", "", "5", "5"},
      {"~", "", "0", ""},
      {"12+~", "12+", "0", "12+"},
      // An operator: one entry more, number 0.
      {"12+", "12+", "0", "12+"},
      {"+", "0+", "0", "0+"},
      {"12+30*", "12+ 30*", "0", "12+30*"},
      {"2^", "2^", "0", "2^"},
      {"5~-3~", "-5-", "-3", "-5--3"},
      {"12//", "12/ 0/", "0", "12/0/"},
      // " = " without error: empty stack, the result as number.
      {"12+30*4=", "", "168", "168"},
      {"5-5=", "", "0", ""},
      {"=", "", "0", ""},
      // " = " with an error: empty stack, number 0, the error text.
      {"12/=", "", "0", "Not supported..."},
      // The display: operands, operators and the number without blanks; no number while it is 0.
      {"12+30*4", "12+ 30*", "4", "12+30*4"},
      {"", "", "0", ""},
      {"1~0", "", "-10", "-10"},
      {"1+2-3*4/5^6", "1+ 2- 3* 4/ 5^", "6", "1+2-3*4/5^6"},
      // The result is the number being typed: digits, +/- and operators go on from it.
      {"2+3=1", "", "51", "51"},
      {"2+3=~", "", "-5", "-5"},
      {"2+3=*2=", "", "10", "10"},
      {"2-3=4", "", "-14", "-14"},
      {"7==", "", "7", "7"},
  };
  for (const STATE_CASE& c : cases) {
    press("C");
    press(c.presses);
    expect_state(c);
  }
}

TEST_F(Entry, EqualsFoldsFromTheLeftWithoutPrecedence) {
  struct CASE {
    const char* presses;
    const char* display;
  };
  const CASE cases[] = {
      {"2+3*4=", "20"},
      {"10-2-3=", "5"},
      {"2^3^2=", "64"},
      {"8~/3=", "-2"},
      {"8/3~=", "-2"},
      {"7/2=", "3"},
      {"12*=", ""},
      {"2^=", "1"},
      {"12+=", "12"},
      {"7=", "7"},
      {"1^4294967295=", "1"},
      {"0^0=", "1"},
      {"2~^3=", "-8"},
      {"3-5=", "-2"},
      {"99999999999999999999*99999999999999999999=", "9999999999999999999800000000000000000001"},
      {"2^64-1=", "18446744073709551615"},
      {"2^100/1024=", "1237940039285380274899124224"},
  };
  for (const CASE& c : cases) {
    press("C");
    press(c.presses);
    EXPECT_EQ(text(), c.display) << c.presses;
    EXPECT_EQ(stack(), "") << c.presses;
  }
}

TEST_F(Entry, RefusedDivisionOrPowerClearsAndSaysNotSupported) {
  const char* const cases[] = {
      "12/=",
      "7/0=",
      "2^3~=",
      "2^4294967296=",
      "2^18446744073709551616=",
      "9/0+5=",
      "1+2/0*3^4294967296=",
  };
  for (const char* presses : cases) {
    press("C");
    press(presses);
    EXPECT_EQ(text(), "Not supported...") << presses;
    EXPECT_EQ(stack(), "") << presses;
    EXPECT_EQ(number(), "0") << presses;
    press("5");
    EXPECT_EQ(text(), "5") << presses;
    EXPECT_EQ(stack(), "") << presses;
  }
}

TEST_F(Entry, OperatorAfterARefusalStartsFromZero) {
  press("7/0=");
  press("+");
  EXPECT_EQ(text(), "0+");
  press("4=");
  EXPECT_EQ(text(), "4");
}

}  // namespace
