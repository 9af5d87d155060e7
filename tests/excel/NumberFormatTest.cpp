/*
 * Checks the text that numbers, dates and strings turn into under spreadsheet format codes, with
 * tables that pair an input and a code with the expected output. Most tests hand their table to
 * ExpectCases, which runs FormatNumber under one of the two date systems; the tests for text, date
 * recognition and built-in ids loop over tables of their own. The built-in id test chains two
 * calls, as the code that BuiltinNumberFormat returns goes straight into FormatNumber. The tests
 * share only constants, so rows can be added or reordered freely.
 */
#include "excel/numfmt/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The row does not own its strings: they are literals or point into kOverflow, so whatever a new
// row points at must outlive the ExpectCases call.
struct CNumberCase {
    double dValue;
    const char* szCode;
    const char* szExpected;
};

// A mismatch does not stop the loop, so one run reports every wrong row. The failure is located in
// this helper and not at the row itself, which is why the value and the code are streamed into the
// message. Pass true for b1904Dates to count days from 1904 instead of 1900.
void ExpectCases(const std::vector<CNumberCase>& lstCases, bool b1904Dates = false) {
    for (const CNumberCase& c : lstCases) {
        EXPECT_EQ(FormatNumber(c.dValue, c.szCode, b1904Dates), c.szExpected)
            << "value " << c.dValue << " code [" << c.szCode << "]";
    }
}

// A day serial in the 1900 system. The time of day is added as a fraction of a day: 0.5625 * 24 =
// 13.5, so adding 0.5625 gives 13:30.
constexpr double kJan15Of2024 = 45306;  // a Monday
// Kept as a string at namespace scope so that the pointers the tables take from c_str() stay valid
// while the tests run.
const std::string kOverflow(kNumberFormatOverflow);

// The limit counts the digits and the decimal point but not the minus sign. Decimals give way
// first: 1234567.891234 has seven whole digits and a point, which leaves room for three decimals.
// A whole part of twelve digits no longer fits and turns scientific, with up to six significant
// digits. At the small end 0.0001 stays plain and 0.00001 becomes 1E-05.
TEST(NumberFormatTest, GeneralKeepsElevenCharactersAndSwitchesToScientific) {
    ExpectCases({
        {0, "General", "0"},
        {-0.0, "General", "0"},
        {1234.5, "General", "1234.5"},
        {-1.5, "", "-1.5"},
        {99999999999, "General", "99999999999"},
        {100000000000, "General", "1E+11"},
        {123456789012, "General", "1.23457E+11"},
        {-123456789012, "General", "-1.23457E+11"},
        {12345678901.4, "General", "12345678901"},
        {99999999999.5, "General", "1E+11"},  // rounding to 11 digits carries into a 12th
        {1234567.891234, "General", "1234567.891"},
        {0.1 + 0.2, "General", "0.3"},
        {1.0 / 3, "General", "0.333333333"},
        {2.0 / 3, "General", "0.666666667"},
        {0.0001, "General", "0.0001"},
        {0.000123456789, "General", "0.000123457"},
        {0.00001, "General", "1E-05"},
        {0.0000123456789, "General", "1.23457E-05"},
        {1e-10, "General", "1E-10"},
        {1e15, "General", "1E+15"},
        {1e100, "General", "1E+100"},
    });
}

TEST(NumberFormatTest, DecimalsRoundHalfAwayFromZeroOnTheDigitsTheSheetKeeps) {
    // Placeholders differ in what an absent digit leaves: "0" writes a zero, "?" a blank, "#"
    // nothing, though the decimal point stays, as in "5.". A comma after the last digit
    // placeholder divides by a thousand: with two of them 1234567890 becomes 1234.56789 and shows
    // as 1,235. A literal between placeholders does not split the number, whose digits are dealt
    // out from the right, so 5551234 fills "000-0000" as 555-1234.
    ExpectCases({
        {2.675, "0.00", "2.68"},  // stored as 2.67499999999999982...
        {1.005, "0.00", "1.01"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0.00"},  // rounds to nothing: no sign with a single section
        {-0.001, "0.00;@", "-0.00"},
        {-0.4, "0", "0"},
        {-0.0, "0.00", "0.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234.5, "#,##0", "1,235"},
        {0, "#,##0.00", "0.00"},
        {123, "00000", "00123"},
        {0.5, "#.00", ".50"},
        {5, "#.##", "5."},
        {12.1, "###.##", "12.1"},
        {12.1263, "###.##", "12.13"},
        {1.5, "0.0#", "1.5"},
        {1.5, "0.0?", "1.5 "},
        {1234567, "#,##0,", "1,235"},
        {1234567890, "#,##0,,", "1,235"},
        {1500, "0.0,", "1.5"},
        {5551234, "000-0000", "555-1234"},
    });
}

// A percent sign scales by 100 before rounding: 0.1234 becomes 12.34 and then 12%.
TEST(NumberFormatTest, PercentAndScientific) {
    // The number of places before the point sets the step of the exponent. "##0.0E+0" has three,
    // so exponents are multiples of three and 12345 shows as 12.3E+3. Rounding can push the
    // mantissa out of range: 9.999 becomes 10.00 at two decimals and has to be brought back to
    // 1.00E+01. With "E-" a positive exponent shows no sign.
    ExpectCases({
        {0.1234, "0%", "12%"},
        {0.125, "0.0%", "12.5%"},
        {-0.5, "0%", "-50%"},
        {0.001, "0.00%", "0.10%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {0, "0.00E+00", "0.00E+00"},
        {9.999, "0.00E+00", "1.00E+01"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {12345, "0.0E-0", "1.2E4"},
        {12345, "##0.0E+0", "12.3E+3"},
        {1234567, "##0.0E+0", "1.2E+6"},
        {0.001234, "##0.0E+0", "1.2E-3"},
    });
}

// The search walks the continued fraction of the value and takes the last convergent whose
// denominator fits the places given. For 0.3 the convergents are 0/1, 1/3 and 3/10; one place
// rules out 3/10, so 1/3 remains. A denominator written as a number is kept and only the numerator
// is rounded: 1.3 under "# ?/4" has 0.3 * 4 = 1.2, hence 1 1/4 and no reduction of 5/10 under "#
// ?/10".
TEST(NumberFormatTest, Fractions) {
    ExpectCases({
        {1.25, "# ?/?", "1 1/4"},
        {3.14159265, "# ?/?", "3 1/7"},
        {1.25, "# ?\?/??", "1  1/4 "},
        {0.5, "?/?", "1/2"},
        {0.3, "# ?/?", " 1/3"},  // convergents only, not the closer 2/7
        {0.01, "# ?\?/??", "0      "},
        {1.5, "?/?", "3/2"},
        {1.3, "# ?/4", "1 1/4"},
        {2.5, "?\?/??", " 5/2 "},
        {0.123251512342345, "# ?\?/?????????", " 480894/3901729  "},
        // A whole number blanks the fraction, and whatever stands between, to its width.
        {0, "# ?/10", "0     "},
        {2.5, "# ?/10", "2 5/10"},
        {3.1, "# ?/2", "3    "},
        {1, "# \"h\" ? \"a\" / \"b\" ?", "1            "},
        {1.2, "# \"h\" ? \"a\" / \"b\" ?", "1 h 1 a / b 5"},
        {-0.01, "0 ?/?", "-0    "},  // a fraction keeps the sign of a value it rounds away
    });
}

// With two plain sections the first also takes zero, and the second takes negatives and formats
// their magnitude; a minus sign or parentheses must then come from the code itself. An empty
// section shows nothing at all, unlike a section that is absent.
TEST(NumberFormatTest, SectionsPickByValueAndSecondSectionDropsTheMinus) {
    // For the condition rows, work out which values can reach the section. In "[>=-1]0;0" the
    // second receives only values below -1, so -2 shows as 2. In "[>=1]0;0" it receives everything
    // below 1, positive values such as 0.5 included, so the sign has to stay and -2 shows as -2.
    ExpectCases({
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
        {0, "#,##0.00;(#,##0.00)", "0.00"},
        {-5, "0;[Red]0", "5"},
        {-5, "[Red]0.00", "-5.00"},
        {0, "0;-0;\"zero\"", "zero"},
        {-5, "0;-0;\"zero\"", "-5"},
        {-5, "0;", ""},
        {5, ";;;", ""},
        {5, "0_);(0)", "5 "},
        {-5, "0_);(0)", "(5)"},
        // Conditions: the minus sign goes only where the section receives negatives alone.
        {150, "[>=100]\"big\";[<0]\"neg\";0", "big"},
        {50, "[>=100]\"big\";[<0]\"neg\";0", "50"},
        {-2, "[>=-1]0;0", "2"},
        {-2, "[>=1]0;0", "-2"},
        {-25, "[Red][<=-25]General;[Blue][>=25]General;[Green]General", "25"},
        {-12.3, "[=0]?;#,##0.00", "-12.30"},
        {-3.96, "[>=100]#,##0;[<=-100]-#,##0;#,##0.00", "-3.96"},
        {-150, "[>=100]#,##0;[<=-100]-#,##0;#,##0.00", "-150"},
        {50, "[Red]General ;[Blue]General\\ ;[Green]Generalp;[Yellow]General'", "50 "},
        {-25, "[Red]General ;[Blue]General\\ ;[Green]Generalp;[Yellow]General'", "25 "},
        {0, "[Red]General ;[Blue]General\\ ;[Green]Generalp;[Yellow]General'", "0p"},
        {-3.1415926535, "#.##;-\"£\"#.", "-£3."},
        // The accounting format: the negative section's parentheses, a dash for zero; the fill
        // ("* ") shows once, each "_x" is a blank.
        {1234.5, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", "  1,234.50 "},
        {-1234.5, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", "  (1,234.50)"},
        {0, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", "  -   "},
        {-1234.5, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", " $ (1,234.50)"},
        // A single section without digits keeps the sign in front of its text.
        {-1, "\\A\"TODO\"", "-ATODO"},
    });
}

// An automatic minus sign goes in front of leading literals, so -5 under "$0" is -$5. In a
// negative section the sign is a literal and stays where the code puts it, after the currency
// symbol in the last row. A tag such as "[$¥-804]" shows the symbol before its dash; "[$-804]" has
// none and shows nothing.
TEST(NumberFormatTest, LiteralsEscapesBlanksCurrencyAndLocaleTags) {
    ExpectCases({
        {12, "0.00 \"kg\"", "12.00 kg"},
        {5, "\\$0", "$5"},
        {-5, "$0", "-$5"},
        {1234.5, "[$¥-804]#,##0.00", "¥1,234.50"},
        {3.14159, "[$-804]0.0", "3.1"},
        {7, "\"No. \"General", "No. 7"},
        {7, "0\"件\"", "7件"},
        {-7.5, "G/通用格式\"件\"", "-7.5件"},
        {5, "@", "5"},
        // "*x" fills the rest of the cell: shown once.
        {1234.5, "_ ¥* #,##0.00_ ;_ ¥* \\-#,##0.00_ ;_ ¥* \"-\"??_ ;_ @_ ", " ¥ 1,234.50 "},
        {-1234.5, "_ ¥* #,##0.00_ ;_ ¥* \\-#,##0.00_ ;_ ¥* \"-\"??_ ;_ @_ ", " ¥ -1,234.50 "},
    });
}

// Serial 1 is 1900-01-01 and serial 60 is a 29 February that the real calendar lacks. Weekdays are
// counted straight through it, so they agree with the calendar only from serial 61 on, and serial
// 1 gives Sunday although that day was a Monday. Values below 0 or past 2958465, the last day of
// 9999, have no date and show the overflow text.
TEST(NumberFormatTest, DatesInThe1900SystemKeepItsLeapDay) {
    // The tags "[$-F800]" and "[$-F400]" replace the rest of the code with the system's long date
    // and time. That is why the English names and the AM/PM written after them do not appear in
    // the results.
    ExpectCases({
        {kJan15Of2024, "yyyy/m/d", "2024/1/15"},
        {kJan15Of2024, "yyyy-mm-dd", "2024-01-15"},
        {kJan15Of2024, "m/d/yyyy", "1/15/2024"},
        {kJan15Of2024, "d-mmm-yy", "15-Jan-24"},
        {kJan15Of2024, "mmmm d, yyyy", "January 15, 2024"},
        {kJan15Of2024, "mmmmm", "J"},
        {kJan15Of2024, "ddd dddd", "Mon Monday"},
        {kJan15Of2024, "aaa aaaa", "一 星期一"},
        {kJan15Of2024, "yyyy\"年\"m\"月\"d\"日\"", "2024年1月15日"},
        {kJan15Of2024, "yyyy年m月", "2024年1月"},
        {kJan15Of2024, "YYYY-MM-DD", "2024-01-15"},
        {kJan15Of2024 + 0.5, "yyyy/m/d h:mm", "2024/1/15 12:00"},
        {kJan15Of2024 + 0.5625, "[$-F800]dddd, mmmm dd, yyyy", "2024年1月15日"},  // the system's long date
        {kJan15Of2024 + 0.5625, "[$-F400]h:mm:ss AM/PM", "13:30:00"},
        {0, "yyyy-mm-dd", "1900-01-00"},
        {1, "yyyy-mm-dd dddd", "1900-01-01 Sunday"},
        {59, "yyyy-mm-dd", "1900-02-28"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd dddd", "1900-03-01 Thursday"},
        {2958465, "yyyy-mm-dd", "9999-12-31"},
        {2958466, "yyyy-mm-dd", kOverflow.c_str()},
        {-1, "yyyy-mm-dd", kOverflow.c_str()},
        {-0.5, "h:mm", kOverflow.c_str()},
    });
}

// 2024-03-15 14:24 (a Friday): what a Chinese-locale spreadsheet shows.
TEST(NumberFormatTest, ChineseLocaleNamesAndNumerals) {
    // The fraction 0.6 * 24 = 14.4 hours is 14:24. Adding 275 days below reaches 15 December, a
    // month whose Chinese name takes two numerals.
    const double dFridayAfternoon = 45366.6;
    // The numeral tags treat the parts of a date differently: the year is read digit by digit
    // (二〇二四), month and day as numbers. A day of 15 is 十五, but the plain number 15 keeps its
    // leading one, 一十五. In 100010 the zeros between the digits give a single 〇 and the final zero
    // none. Decimals are read digit by digit, and grouping commas have no effect.
    ExpectCases({
        {dFridayAfternoon, "[$-804]mmm", "3月"},
        {dFridayAfternoon, "[$-804]mmmm", "三月"},
        {dFridayAfternoon + 275, "[$-804]mmmm", "十二月"},
        {dFridayAfternoon, "[$-804]mmmmm", "三"},
        {dFridayAfternoon, "[$-804]ddd", "五"},
        {dFridayAfternoon, "[$-804]yyyy\"年\"m\"月\"d\"日\" dddd", "2024年3月15日 星期五"},
        {dFridayAfternoon, "[$-804]h:mm AM/PM", "2:24 下午"},
        {dFridayAfternoon, "mmm ddd h AM/PM", "Mar Fri 2 PM"},  // no locale: English
        {dFridayAfternoon, "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", "二〇二四年三月十五日"},
        {dFridayAfternoon, "[DBNum2][$-804]yyyy\"年\"m\"月\"d\"日\"", "贰零贰肆年叁月拾伍日"},
        {dFridayAfternoon, "[DBNum1]h\"时\"mm\"分\"", "十四时二十四分"},
        // Numbers read out with units; zeros inside said once.
        {15, "[DBNum1]General", "一十五"},
        {1005, "[DBNum1]General", "一千〇五"},
        {100010, "[DBNum1]0", "一十万〇一十"},
        {2000005, "[DBNum1]#,##0", "二百万〇五"},
        {100000000, "[DBNum1]General", "一亿"},
        {0, "[DBNum1]General", "〇"},
        {-15, "[DBNum1]General", "-一十五"},
        {123.45, "[DBNum1]0.00", "一百二十三.四五"},
        {123, "[DBNum2]General", "壹佰贰拾叁"},
        {1005, "[DBNum2]0\"元\"", "壹仟零伍元"},
        {123, "[DBNum3]General", "123"},  // not Chinese numerals
        // The year code "e" is the year outside Japanese and Taiwanese calendars.
        {dFridayAfternoon, "e", "2024"},
        {dFridayAfternoon, "ee\"年\"m\"月\"", "2024年3月"},
        {1.5, "0.0E+0", "1.5E+0"},
    });
}

// Serial 0 is 1904-01-01 here, 1462 days after serial 0 of the other system, hence the subtraction
// for the same Monday. A negative value is formatted by its magnitude and then given the sign: -1
// is day 1, 2 January 1904, with a minus in front, and -1.25 days are 30 hours.
TEST(NumberFormatTest, DatesInThe1904System) {
    ExpectCases(
        {
            {0, "yyyy-mm-dd dddd", "1904-01-01 Friday"},
            {kJan15Of2024 - 1462, "yyyy/m/d dddd", "2024/1/15 Monday"},
            // Negative values are dates and times with a minus sign here, not hashes.
            {-1, "yyyy-mm-dd", "-1904-01-02"},
            {-0.5, "[h]:mm", "-12:00"},
            {-1.25, "[h]:mm", "-30:00"},
        },
        true);
}

TEST(NumberFormatTest, TimesRoundToTheShownUnitAndCarryIntoTheDate) {
    // One day is 1.0, so a second is 1/86400 of it.
    const double dSecond = 1.0 / 86400;
    // The value is rounded once, to a whole second or to the decimals of the seconds shown, and
    // only then split into fields. So 59.6 seconds become 60 and carry into the minute even under
    // "h:mm", while 59.4 become 59 and are dropped. Rounding before splitting also lets the carry
    // reach the date at midnight. Bracketed units do not wrap: 1.5 days are 36 hours or 2160
    // minutes.
    ExpectCases({
        {0.5, "h:mm AM/PM", "12:00 PM"},
        {0, "h:mm AM/PM", "12:00 AM"},
        {0.75, "h:mm:ss am/pm", "6:00:00 pm"},
        {0.75, "h:mm A/P", "6:00 P"},
        {0.75, "hh:mm:ss", "18:00:00"},
        {0.75, "上午/下午h\"时\"mm\"分\"", "下午6时00分"},
        {0.25, "上午/下午h\"时\"mm\"分\"", "上午6时00分"},
        {0.5 + 59.6 * dSecond, "h:mm", "12:01"},  // rounds to 12:01:00
        {0.5 + 59.4 * dSecond, "h:mm", "12:00"},  // seconds are not shown, not rounded into minutes
        {0.5 + 1.234 * dSecond, "hh:mm:ss.00", "12:00:01.23"},
        {0.5 + 1.996 * dSecond, "h:mm:ss.00", "12:00:02.00"},
        {kJan15Of2024 + 1 - 0.4 * dSecond, "yyyy-mm-dd hh:mm:ss", "2024-01-16 00:00:00"},
        {kJan15Of2024, "yyyy-mm hh:mm", "2024-01 00:00"},  // "mm" after hours is minutes
        {90 * dSecond, "mm:ss", "01:30"},
        {1.5, "[h]:mm:ss", "36:00:00"},
        {1.5, "[mm]:ss", "2160:00"},
        {0.5 / 24, "[s]", "1800"},
        {90.26 * dSecond, "mmss.0", "0130.3"},
    });
}

// With four sections the last one formats text, and if it has no "@" its literal replaces the
// text: "fixed". A single section with "@" serves text too, while a code with only number sections
// leaves the text unchanged. A quoted star is a plain character, not a fill.
TEST(NumberFormatTest, TextUsesTheTextSection) {
    struct Case {
        const char* szText;
        const char* szCode;
        const char* szExpected;
    };
    const Case cases[] = {
        {"abc", "@", "abc"},
        {"abc", "General", "abc"},
        {"abc", "0.00", "abc"},
        {"abc", "0;-0;0;\"[\"@\"]\"", "[abc]"},
        {"abc", "0;-0;0;\"fixed\"", "fixed"},
        {"x", "\"Name: \"@", "Name: x"},
        {"abc", "[Red]_(@_)", " abc "},
        {"中文", "@\"*\"", "中文*"},
        {"foo", "[Red]General ;[Blue]General\\ ;[Green]Generalp;[Yellow]General'", "foo'"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatText(c.szText, c.szCode), c.szExpected) << c.szCode;
}

// Only letters that act as date codes count. Quoted text does not, nor does the "d" inside the
// colour tag [Red], nor the "E" of an exponent.
TEST(NumberFormatTest, DateFormatsAreRecognised) {
    struct Case {
        const char* szCode;
        bool bDate;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", true},  {"[h]:mm:ss", true}, {"h:mm AM/PM", true}, {"mm:ss", true},
        {"[$-804]aaaa", true}, {"General", false},  {"0.00E+00", false},  {"#,##0;[Red]-#,##0", false},
        {"\"yyyy\"0", false},  {"@", false},        {"", false},          {"[Red]0.00", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDateFormat(c.szCode), c.bDate) << c.szCode;
}

// Some of these ids have no fixed meaning across languages: 14 follows the local short date, and
// ids such as 27 to 35 give Chinese dates and times here. The expected texts therefore hold for
// the Chinese locale only.
TEST(NumberFormatTest, BuiltinIdsShowAsZhCnSpreadsheetShowsThem) {
    struct Case {
        int iId;
        double dValue;
        const char* szExpected;
    };
    const double dAfternoon = kJan15Of2024 + 0.5625;  // 13:30
    const Case cases[] = {
        {0, 1234.5, "1234.5"},
        {1, 1234.5, "1235"},
        {2, 1234.5, "1234.50"},
        {3, 1234.5, "1,235"},
        {4, 1234.5, "1,234.50"},
        {7, -1234.5, "¥-1,234.50"},
        {9, 0.5, "50%"},
        {10, 0.5, "50.00%"},
        {11, 1234.5, "1.23E+03"},
        {12, 1.25, "1 1/4"},
        {14, dAfternoon, "2024/1/15"},
        {15, dAfternoon, "15-Jan-24"},
        {18, dAfternoon, "1:30 PM"},
        {20, dAfternoon, "13:30"},
        {22, dAfternoon, "2024/1/15 13:30"},
        {27, dAfternoon, "2024年1月"},
        {28, dAfternoon, "1月15日"},
        {31, dAfternoon, "2024年1月15日"},
        {32, dAfternoon, "13时30分"},
        {35, dAfternoon, "下午1时30分00秒"},
        {37, -1234, "(1,234)"},
        {37, 1234, "1,234 "},
        {46, 1.5, "36:00:00"},
        {48, 12345, "12.3E+3"},
        {49, 1234.5, "1234.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.dValue, BuiltinNumberFormat(c.iId), false), c.szExpected) << "id " << c.iId;
    }
    EXPECT_EQ(BuiltinNumberFormat(14), "yyyy/m/d");
    EXPECT_EQ(BuiltinNumberFormat(49), "@");
    // The probes lie below, between and beyond the known ids. A workbook's own formats are
    // numbered from 164, so the built-in table must not answer for that id.
    for (int iUnknown : {-1, 23, 26, 59, 164}) EXPECT_EQ(BuiltinNumberFormat(iUnknown), "") << iUnknown;
}

}  // namespace
