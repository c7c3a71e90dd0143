/*
 * Pins down how numbers become text, how text becomes numbers, and how rounding, conversion and
 * division behave at their edges. Most tests walk a table of cases. The short reader and the
 * round-trip writer are also compared with `std::from_chars` and `std::to_chars` over many
 * generated values, and `awkwardValues` supplies the numbers for both writer comparisons. The
 * generators have fixed seeds, so a failing value turns up again on the next run. Text that cannot
 * be read gives an empty optional, while a result that cannot be represented throws `Failure`. The
 * last fixture repeats the basics under a locale with a decimal comma.
 */
#include "platform/runtime/numbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

// Fifteen digits hide the noise of binary fractions: 0.57 * 100 is slightly below 57 as a double
// and still gives "57". The same limit decides the form. 123456789012345 has fifteen digits and
// stays plain, while 1E+15 would need sixteen and takes an exponent. At the small end 0.0001 stays
// plain and 0.00001 becomes "1E-05".
TEST(NumberText, GeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.57 * 100, "57"},
      {0.035 * 100, "3.5"},
      {0.014 * 100, "1.4"},
      {40, "40"},
      {1E+16, "1E+16"},
      {1E+15, "1E+15"},
      {123456789012345, "123456789012345"},
      {0.35, "0.35"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e20, "1.5E+20"},
      {2.0 / 3.0, "0.666666666666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// Infinity and NaN have no number text, so they throw instead of giving a word such as "inf",
// which `parseNumber` would refuse to read back.
TEST(NumberText, NonFiniteFails) {
  EXPECT_THROW(numberText(std::numeric_limits<double>::infinity()), Failure);
  EXPECT_THROW(numberText(std::nan("")), Failure);
}

// Blanks around the number are allowed, and a point needs a digit on only one side. Range matters
// as well as form: 1e999 would be infinite and 1e-400 would collapse to zero, so both are refused.
// 0e-400 really is zero and is read, and 4.9e-324, the smallest double above zero, still counts as
// in range.
TEST(ParseNumber, ReadsOnlyPlainNumbers) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {" 12 ", 12},
      {"1e3", 1000},
      {"2.5E-2", 0.025},
      {"-4.5", -4.5},
      {"+.5", 0.5},
      {"5.", 5},
      {"12a", {}},
      {"", {}},
      {" ", {}},
      {"1,000", {}},
      {"0x10", {}},
      {"1e", {}},
      {"1.2.3", {}},
      {".", {}},
      {"$5", {}},
      {"inf", {}},
      {"nan", {}},
      {"1e999", {}},
      {"1e-400", {}},
      {"-1e-400", {}},
      {"0e-400", 0},
      {"0.000e5", 0},
      {"4.9e-324", 4.9e-324},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

// Stricter than `parseNumber` in one respect: a blank at either end refuses the text, so "100 "
// gives nothing here. Leading zeros do not mean octal; "007" is 7.
TEST(TypedNumber, IsAPlainNumberWithNothingAroundIt) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"100", 100}, {"-2.5", -2.5}, {"1e3", 1000}, {"007", 7},   {".5", 0.5},      {"+5", 5},
      {"", {}},     {" 100", {}},   {"100 ", {}},  {"\t1", {}},  {"1,000", {}},    {"50%", {}},
      {"1/2", {}},  {"1e400", {}},  {"0x10", {}},  {"12 m", {}}, {"\xd9\xa1", {}}, {"1e-400", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(typedNumber(c.text), c.value) << c.text;
}

// What a box hands its cell for a number typed with blanks beside it.
TEST(NumberWithoutBlanks, IsTheNumbersTextThatTypedNumberReadsAlike) {
  // Only spaces and tabs are taken off. A line feed or carriage return beside the digits refuses
  // the text, as does a number out of range such as 1e400.
  const struct {
    const char* text;
    std::optional<std::string_view> number;
  } cases[] = {
      {" 5 ", "5"},     {"\t5", "5"}, {"5   ", "5"}, {"5", "5"},  {" -2.5e1\t", "-2.5e1"},
      {" +.5 ", "+.5"}, {"", {}},     {" \t ", {}},  {"5 m", {}}, {" 1,5 ", {}},
      {"1e400", {}},    {"\n5", {}},  {"5\r", {}},
  };
  for (const auto& c : cases) {
    const auto number = numberWithoutBlanks(c.text);
    EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    if (number) {
      // Ties the three functions together: for " -2.5e1\t" the stripped "-2.5e1" read strictly
      // must equal the whole text read leniently, -25 both ways.
      EXPECT_EQ(typedNumber(*number), parseNumber(c.text)) << '"' << c.text << '"';
    }
  }
}

// The form is narrower than that of `parseNumber`: no plus sign, no exponent, no blanks, and
// digits on both sides of a point. At most fifteen digits are taken, and zeros count towards them,
// so the tiny 0.0000000000000001 is refused for its length and not for its value.
TEST(ReadShortDecimal, TakesOnlyShortPlainNumbers) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0},
      {"-0", -0.0},
      {"0.25", 0.25},
      {"-12.5", -12.5},
      {"007", 7},
      {"999999999999999", 999999999999999},
      {"0.1", 0.1},
      {"", {}},
      {"-", {}},
      {"1.", {}},
      {".5", {}},
      {"1.2.3", {}},
      {"+1", {}},
      {"1e5", {}},
      {" 1", {}},
      {"1234567890123456", {}},
      {"0.0000000000000001", {}},
  };
  for (const auto& c : cases) {
    const auto read = readShortDecimal(c.text);
    EXPECT_EQ(read, c.value) << c.text;
    if (read && c.value) {
      // -0.0 and 0.0 compare equal, so a lost minus sign would slip through the check above; "-0"
      // must keep it.
      EXPECT_EQ(std::signbit(*read), std::signbit(*c.value)) << c.text;
    }
  }
}

// The quick way must give the very double that reading the text in full gives.
TEST(ReadShortDecimal, AgreesBitForBitWithTheFullReader) {
  std::mt19937_64 random(13);
  for (int n = 0; n < 200000; ++n) {
    // One to fifteen digits, so every text built here is within the limit and must be accepted.
    const int digits = 1 + static_cast<int>(random() % 15);
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::size_t sign = text.size();
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (digits > 1 && random() % 3 != 0) {
      // The point lands after the first digit at the earliest and before the last at the latest.
      // With three digits and no sign the index is 1 or 2, giving "1.23" or "12.3". A single digit
      // has no such place, and the test for `digits > 1` also keeps the modulus from being zero.
      text.insert(sign + 1 + random() % static_cast<unsigned>(digits - 1), ".");
    }
    const auto quick = readShortDecimal(text);
    ASSERT_TRUE(quick) << text;
    double full = 0;
    std::from_chars(text.data(), text.data() + text.size(), full);
    // Comparing bytes instead of values also tells -0.0 from 0.0.
    ASSERT_EQ(std::memcmp(&full, &*quick, sizeof full), 0) << text;
  }
}

// Texts near the plain form (two points, a point first or last, sixteen digits, signs,
// letters, the bytes beside the digits) are refused exactly where the form says, and each
// is read from a block of its own size, so that the sanitizer catches a byte read beyond it.
TEST(ReadShortDecimal, TakesExactlyThePlainFormAmongNearTexts) {
  const std::regex plain("-?[0-9]+(\\.[0-9]+)?");
  constexpr char kOthers[] = ".-+e/: a\0\xb0\xfe";
  // The length is passed explicitly because the list holds a zero byte, at which a view made from
  // the bare pointer would end. The subtraction drops the closing terminator.
  const std::string_view others(kOthers, sizeof kOthers - 1);
  std::mt19937_64 random(29);
  for (int n = 0; n < 100000; ++n) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // Lengths run from 0 to 20, so the empty text and texts of more than fifteen digits both
    // occur.
    const auto length = random() % 21;
    for (std::size_t i = 0; i < length; ++i) {
      text += random() % 4 != 0   ? static_cast<char>('0' + random() % 10)
              : random() % 2 == 0 ? '.'
                                  : others[random() % others.size()];
    }
    const auto block = std::make_unique<char[]>(text.size());
    // The block has no terminating zero, so a reader that looks for one runs past its end.
    std::memcpy(block.get(), text.data(), text.size());
    const auto quick = readShortDecimal({block.get(), text.size()});
    const auto digits =
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The pattern sets the shape but no length, so the digit limit is checked apart from it.
    const bool accepted = std::regex_match(text, plain) && digits <= 15;
    ASSERT_EQ(quick.has_value(), accepted) << text;
    if (!accepted) continue;
    double full = 0;
    std::from_chars(text.data(), text.data() + text.size(), full);
    ASSERT_EQ(std::memcmp(&full, &*quick, sizeof full), 0) << text;
  }
}

// A tie is judged on the decimal number as written, not on the double's exact value. The double
// nearest 0.15 lies just below it and the one nearest 0.05 just above, yet they give 0.2 and 0,
// the even neighbours. Plain nearest rounding of the stored values would give 0.1 for both.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {4.5, 0, 4},      {5.5, 0, 6},       {-2.5, 0, -2},  {2.4999, 0, 2},     {11.25, 1, 11.2},
      {11.75, 1, 11.8}, {0.15, 1, 0.2},    {0.25, 1, 0.2}, {-11.25, 1, -11.2}, {0.05, 1, 0},
      {0.06, 1, 0.1},   {3.14159, 1, 3.1}, {1.25, 1, 1.2}, {1.35, 1, 1.4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.rounded) << c.value << " " << c.decimals;
  }
}

std::string roundTripText(double value) {
  char text[kRoundTripRoom];
  return {text, writeRoundTrip(text, value)};
}

// The reference for `roundTripText`. Without a format or precision, `std::to_chars` writes the
// shortest text that reads back as the same double, and `ptr` marks its end.
std::string toCharsText(double value) {
  char text[kRoundTripRoom];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// Whichever of the plain and exponent forms is shorter wins, and the plain one wins a tie. 100000
// takes six characters against five for "1e+05", so the exponent is used; 120000 is shorter than
// "1.2e+05" and stays plain; 0.001 and "1e-03" are equally long, so it stays plain. Unlike
// `numberText`, this form keeps the sign of negative zero.
TEST(RoundTripText, ShortestFormThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1234, "1234"},
      {-1234.5, "-1234.5"},
      {99999, "99999"},
      {100000, "1e+05"},
      {120000, "120000"},
      {1200000, "1200000"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {0.00012, "0.00012"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9999999.12345678, "9999999.12345678"},
      {0.123456785, "0.123456785"},
      {999999999999999, "999999999999999"},
      {1e15, "1e+15"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTripText(c.value), c.text) << c.text;
}

// Values where a quick path could go wrong: short decimals of every size and their
// neighbouring doubles, decimals one place too long, numbers with many zeros before or
// after their digits, the edges of the quick ranges, and doubles of any bit pattern.
std::vector<double> awkwardValues() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1e7,
                                std::nextafter(1e7, 0.0),
                                9999999.5,
                                9999999.99999999,
                                1e15,
                                std::nextafter(1e15, 0.0),
                                9007199254740992.0,
                                9007199254740993.0,
                                0.5e-8,
                                1e-8,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min()};
  for (int zeros = 0; zeros <= 17; ++zeros) {
    for (const double lead : {1.0, 7.0, 12.0, 99.0, 123.0, 1001.0}) {
      // Each lead is used with its zeros after it and before it: 12 with three zeros gives 12000
      // and 0.012.
      values.insert(values.end(), {lead * std::pow(10.0, zeros), lead / std::pow(10.0, zeros)});
    }
  }
  std::mt19937_64 random(13);
  for (int places = 0; places <= 10; ++places) {
    for (int digits = 1; digits <= 17; ++digits) {
      // Both bounds are included. With three digits and two places the units run from 0 to 1000
      // and the values from 0 to 10. The largest bound, 10 to the 17th, still fits in 64 bits.
      std::uniform_int_distribution<std::uint64_t> units(
          0, static_cast<std::uint64_t>(std::pow(10.0, digits)));
      for (int i = 0; i < 400; ++i) {
        const double v = static_cast<double>(units(random)) / std::pow(10.0, places);
        // The neighbours are one step towards zero and one step up. They look almost like the
        // short decimal but need many more digits, so a shortcut that rounds them to it is caught.
        values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
      }
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Random bits can also form infinities and NaN, which `numberText` refuses by throwing.
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

TEST(RoundTripText, SameAsToChars) {
  for (const double magnitude : awkwardValues()) {
    for (const double value : {magnitude, -magnitude}) {
      ASSERT_EQ(roundTripText(value), toCharsText(value)) << toCharsText(value);
    }
  }
}

// The general form is printf's %G with fifteen significant digits, but for negative zero.
TEST(NumberText, SameAsFifteenDigitsOfPrintf) {
  for (const double magnitude : awkwardValues()) {
    // printf writes "-0" for negative zero where `numberText` writes "0", so zero is left to the
    // table of cases.
    if (magnitude == 0) continue;
    for (const double value : {magnitude, -magnitude}) {
      char expected[40];
      // `snprintf` follows the process locale, so the comparison needs LC_NUMERIC to have a
      // decimal point. The longest text, such as -1.23456789012345E-308, is 22 characters and fits
      // the buffer.
      std::snprintf(expected, sizeof expected, "%.15G", value);
      ASSERT_EQ(numberText(value), expected);
    }
  }
}

// Rounds towards minus infinity and does not cut off the fraction: -2.5 gives -3, not -2.
TEST(Rounding, WholePartRoundsDown) {
  EXPECT_EQ(wholePart(2.7), 2);
  EXPECT_EQ(wholePart(-2.5), -3);
  EXPECT_EQ(wholePart(3), 3);
}

// The value is rounded half to even first and checked against the range afterwards. -32768.5 goes
// to the even -32768 and fits, while 32767.5 goes to the even 32768 and fails.
TEST(Conversion, SixteenBitCounts) {
  EXPECT_EQ(toInt16(4.5), 4);
  EXPECT_EQ(toInt16(5.5), 6);
  EXPECT_EQ(toInt16(-2.5), -2);
  EXPECT_EQ(toInt16(32767.4), 32767);
  EXPECT_EQ(toInt16(-32768.5), -32768);
  EXPECT_THROW(toInt16(32767.5), Failure);
  EXPECT_THROW(toInt16(-32769), Failure);
  EXPECT_THROW(toInt16(std::nan("")), Failure);
}

// Operands that are finite can still fail: 1e308 / 1e-308 is beyond the largest double.
// `checkedResult` judges a finished result, here one that is already infinite.
TEST(Arithmetic, DivisionByZeroAndOverflowFail) {
  EXPECT_EQ(divide(1, 4), 0.25);
  EXPECT_THROW(divide(1, 0), Failure);
  EXPECT_THROW(divide(1e308, 1e-308), Failure);
  EXPECT_THROW(checkedResult(1e308 * 10), Failure);
}

// A locale whose decimal separator is a comma, as the user's regional settings may be, built
// for the test: the toolkit puts the user's settings in force when the program starts.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ =
        std::filesystem::temp_directory_path() / ("zendavo-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before localedef reads it.
    std::ofstream(folder_ / "comma.def") << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                            "LC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                            "thousands_sep \"<U002E>\"\ngrouping 3;3\n"
                                            "END LC_NUMERIC\n";
    const std::string build = "localedef -c -i '" + (folder_ / "comma.def").string() +
                              "' -f UTF-8 '" + (folder_ / "comma").string() + "' >/dev/null 2>&1";
    // localedef warns of the categories left out, and says so in its status.
    [[maybe_unused]] const int warned = std::system(build.c_str());
    ::setenv("LOCPATH", folder_.c_str(), 1);
    // LOCPATH has to be set before this call, since that is where the C library looks for the
    // locale. Its success, not the status of localedef, decides whether the test can run.
    if (!std::setlocale(LC_NUMERIC, "comma"))
      GTEST_SKIP() << "localedef cannot build a locale here";
  }
  // Runs after a skip in `SetUp` too. The locale belongs to the whole process, so it must go back
  // to "C" or later tests would format with a comma.
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
};

// The comma must neither be accepted on reading, so "2,5" stays refused, nor appear in what is
// written.
TEST_F(CommaLocale, NumbersAreReadAndWrittenWithAPoint) {
  EXPECT_EQ(parseNumber("2.5"), 2.5);
  EXPECT_EQ(parseNumber("-1.25e-3"), -0.00125);
  EXPECT_EQ(parseNumber("2,5"), std::nullopt);
  EXPECT_EQ(numberText(2.0 / 3.0), "0.666666666666667");
  EXPECT_EQ(numberText(1.5e20), "1.5E+20");
  EXPECT_EQ(roundHalfEven(11.25, 1), 11.2);
}

}  // namespace
}  // namespace platform
