/*
 * Checks the reading of dates and times from text under three format settings, which differ in the
 * order of day, month and year. The values are numbers of days with the time as a fraction, so the
 * tests build what they expect by adding EncodeDate and EncodeTime.
 */
#include <gtest/gtest.h>

#include "rtl/DateTimeText.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

using namespace DateTime;

TEST(StrToDateTime, ReadsDatesAndTimesInTheOrderOfTheFormat) {
    TFormatSettings dmy;
    dmy.ShortDateFormat = L"dd/MM/yyyy";
    TFormatSettings ymd;
    ymd.ShortDateFormat = L"yyyy-MM-dd";
    ymd.DateSeparator = L'-';
    const TFormatSettings mdy;  // the defaults: M/d/yyyy, ':', '.'
    // Taken from the clock, so the cases that depend on the current year do not age.
    const int thisYear = DecodeDate(Now()).Year;

    struct Case {
        const wchar_t* text;
        const TFormatSettings* fs;
        TDateTime expected;
    };
    const Case cases[] = {
        {L"31/12/2020 23:59:58", &dmy, EncodeDate(2020, 12, 31) + EncodeTime(23, 59, 58, 0)},
        {L" 1/2/2020 ", &dmy, EncodeDate(2020, 2, 1)},
        {L"1/2/2020", &mdy, EncodeDate(2020, 1, 2)},
        {L"2020-02-01 7:05", &ymd, EncodeDate(2020, 2, 1) + EncodeTime(7, 5, 0, 0)},
        {L"1/2/2020 10:20:30.400", &mdy, EncodeDate(2020, 1, 2) + EncodeTime(10, 20, 30, 400)},
        {L"1/2/2020 12:00 AM", &mdy, EncodeDate(2020, 1, 2)},
        {L"1/2/2020 1:15 pm", &mdy, EncodeDate(2020, 1, 2) + EncodeTime(13, 15, 0, 0)},
        {L"3/4", &dmy, EncodeDate(thisYear, 4, 3)},                  // two numbers: the current year
        {L"10:30", &mdy, EncodeTime(10, 30, 0, 0)},                  // a time alone
        {L"1/1/1899 12:00", &mdy, EncodeDate(1899, 1, 1) - 0.5},     // before the epoch the time counts away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.text));
        TDateTime value = -1;
        ASSERT_TRUE(TryStrToDateTime(c.text, value, *c.fs));
        // The tolerance is in days: 1e-9 is about 0.09 milliseconds, fine enough to notice one
        // wrong millisecond.
        EXPECT_NEAR(value, c.expected, 1e-9);
    }

    // Two-digit years fall in the window of 50 years before the current year.
    TDateTime value = 0;
    ASSERT_TRUE(TryStrToDateTime(L"1/1/05", value, mdy));
    const int year = DecodeDate(value).Year;
    EXPECT_EQ(year % 100, 5);
    // A window of one hundred years holds just one year ending in 05; were the current year 2030,
    // it would run from 1980 to 2079 and give 2005.
    EXPECT_TRUE(year >= thisYear - 50 && year < thisYear + 50);
}

TEST(StrToDateTime, RejectsWhatItCannotRead) {
    TFormatSettings dmy;
    dmy.ShortDateFormat = L"dd/MM/yyyy";
    // Among these are a foreign separator, hours and minutes out of range, an hour of 13 with PM,
    // and a year of five digits.
    for (const wchar_t* text : {L"", L"//", L"31/12/2020 x", L"32/12/2020", L"31-12-2020", L"31/12/2020 24:00",
                                L"31/12/2020 13:00 PM", L"abc", L"31/12/2020 10:60", L"1/2/20201"}) {
        SCOPED_TRACE(Text::ToUtf8(text));
        TDateTime value = 0;
        EXPECT_FALSE(TryStrToDateTime(text, value, dmy));
    }
    try {
        StrToDateTime(L"x", dmy);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"'x' is not a valid date and time");
    }
}
