/*
 * Checks the stepping of due dates and the Portuguese names of weekdays and months.
 * GetProxVencimento is tested as a plain function of period, business-day flag and start date,
 * while GetProxVencimentoContinuo returns null and leaves its answer in two static dates of
 * TRetVencimento, the nominal one and the charged one. Those dates outlive a call and a test, so
 * each series test sets both before its first call, and later calls continue from what the
 * previous one left. Expected due dates are compared as text through Show, so a failure prints a
 * readable date with its weekday.
 */
#include <gtest/gtest.h>

#include "common/QZCommon.h"
#include "common/QZGlobal.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

using DateTime::EncodeDate;

namespace {

// The text stops at the minute, so values that differ only in their seconds compare equal.
// Saturday 5 January 2019 gives "2019-01-05 00:00 (Sábado)".
std::string Show(TDateTime value) {
    const auto d = DateTime::DecodeDate(value);
    const auto t = DateTime::DecodeTime(value);
    return Text::ToUtf8(Text::Format(L"%04d-%02d-%02d %02d:%02d (%ls)", d.Year, d.Month, d.Day, t.Hour, t.Minute,
                                     TGlobal::DiaSemana(value).c_str()));
}

// Both class-wide dates seeded with the same date, as a caller starts a series.
void Seed(TDateTime value) {
    // Both are needed because monthly steps start from VencimentoContinuo and the other periods
    // from VencimentoDiaUtil.
    TRetVencimento::VencimentoContinuo = value;
    TRetVencimento::VencimentoDiaUtil = value;
}

}  // namespace

// The period is added first, a month's day is cut to the length of the target month, and only then
// does the business-day flag move a weekend date to Monday. For example, 30 November 2019 plus a
// quarter is 29 February 2020, a Saturday, so the flag gives 2 March. A fortnight is 15 days: 1
// February becomes 16 February.
TEST(GetProxVencimento, OnePeriodOnWithAndWithoutBusinessDays) {
    struct Case {
        const char* what;
        TPeriodo periodo;
        bool diaUtil;
        TDateTime from, expected;
    } cases[] = {
        {"week from Saturday, business days", PrSemanal, true, EncodeDate(2019, 1, 5), EncodeDate(2019, 1, 14)},
        {"week from Saturday, calendar days", PrSemanal, false, EncodeDate(2019, 1, 5), EncodeDate(2019, 1, 12)},
        {"week landing on Sunday moves one day", PrSemanal, true, EncodeDate(2019, 1, 6), EncodeDate(2019, 1, 14)},
        {"fortnight landing on Saturday", PrQuinzenal, true, EncodeDate(2019, 2, 1), EncodeDate(2019, 2, 18)},
        {"fortnight, calendar days", PrQuinzenal, false, EncodeDate(2019, 2, 1), EncodeDate(2019, 2, 16)},
        {"month from 31 January", PrMensal, false, EncodeDate(2019, 1, 31), EncodeDate(2019, 2, 28)},
        {"month from 31 January, leap year", PrMensal, true, EncodeDate(2020, 1, 31), EncodeDate(2020, 2, 29) + 2},
        {"quarter into a leap February", PrTrimestral, true, EncodeDate(2019, 11, 30), EncodeDate(2020, 3, 2)},
        {"quarter, calendar days", PrTrimestral, false, EncodeDate(2019, 11, 30), EncodeDate(2020, 2, 29)},
        {"half year clamps the day", PrSemestral, false, EncodeDate(2019, 8, 31), EncodeDate(2020, 2, 29)},
        {"year from 29 February", PrAnual, true, EncodeDate(2020, 2, 29), EncodeDate(2021, 3, 1)},
        {"year from 29 February, calendar days", PrAnual, false, EncodeDate(2020, 2, 29), EncodeDate(2021, 2, 28)},
        {"weekday stays", PrMensal, true, EncodeDate(2019, 3, 12), EncodeDate(2019, 4, 12)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(TGlobal::GetProxVencimento(c.periodo, c.diaUtil, c.from)), Show(c.expected)) << c.what;
    }
}

// Neither the cut to a shorter month nor the move to Monday may lose the 10:30.
TEST(GetProxVencimento, KeepsTheTimeOfDay) {
    const TDateTime time = DateTime::EncodeTime(10, 30, 0, 0);
    EXPECT_EQ(Show(TGlobal::GetProxVencimento(PrMensal, false, EncodeDate(2019, 1, 31) + time)),
              Show(EncodeDate(2019, 2, 28) + time));
    EXPECT_EQ(Show(TGlobal::GetProxVencimento(PrSemanal, true, EncodeDate(2019, 1, 5) + time)),
              Show(EncodeDate(2019, 1, 14) + time));
}

// The six periods used above leave 6 as a value with no case. The start date is then ignored, and
// the clock is read on both sides of the call to bracket the answer.
TEST(GetProxVencimento, PeriodOutsideTheEnumerationGivesNow) {
    for (bool diaUtil : {false, true}) {
        const TDateTime before = DateTime::Now();
        const TDateTime result = TGlobal::GetProxVencimento(static_cast<TPeriodo>(6), diaUtil, EncodeDate(2019, 1, 5));
        const TDateTime after = DateTime::Now();
        EXPECT_GE(result, before);
        EXPECT_LE(result, after);
    }
}

// The nominal date carries the series, so a weekend shift never spreads to later months. From 28
// February the step gives 28 March, day 31 makes it Sunday 31 March, and 1 April is charged. The
// next step starts from 31 March and reaches 30 April; starting from the charged 1 April would
// skip April altogether.
TEST(GetProxVencimentoContinuo, MonthlySeriesOnDay31ReturnsToTheChosenDay) {
    Seed(EncodeDate(2019, 1, 31));
    struct Step {
        TDateTime continuo, diaUtil;
    } steps[] = {
        {EncodeDate(2019, 2, 28), EncodeDate(2019, 2, 28)},
        {EncodeDate(2019, 3, 31), EncodeDate(2019, 4, 1)},  // Sunday: charged on Monday
        {EncodeDate(2019, 4, 30), EncodeDate(2019, 4, 30)},
        {EncodeDate(2019, 5, 31), EncodeDate(2019, 5, 31)},
    };
    int call = 0;
    for (const auto& s : steps) {
        ++call;
        EXPECT_EQ(TGlobal::GetProxVencimentoContinuo(PrMensal, true, 31, nullptr), nullptr);
        EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(s.continuo)) << "call " << call;
        EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(s.diaUtil)) << "call " << call;
    }
}

TEST(GetProxVencimentoContinuo, MonthlySeriesPlacesTheDayAsAWholeDate) {
    // A day beyond every month's length means the last day; the time of the seed is dropped when the
    // day is replaced.
    Seed(EncodeDate(2019, 1, 15) + 0.5);
    TGlobal::GetProxVencimentoContinuo(PrMensal, false, 40, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 2, 28)));
    TGlobal::GetProxVencimentoContinuo(PrMensal, false, 40, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 3, 31)));
    // Without business days the Sunday is charged as it is.
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 3, 31)));
    // Moving the series to another day.
    TGlobal::GetProxVencimentoContinuo(PrMensal, false, 10, nullptr);
    // One month after 31 March is 30 April, and the day is then replaced by 10 within that month.
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 4, 10)));
}

// Outside the monthly period both dates end up equal, and the day argument has no effect. A shift
// to Monday therefore stays in the series: 5 January leads to Saturday the 12th, charged on the
// 14th, and the next week counts from there to the 21st.
TEST(GetProxVencimentoContinuo, OtherPeriodsContinueFromTheChargedDate) {
    Seed(EncodeDate(2019, 1, 5));
    TGlobal::GetProxVencimentoContinuo(PrSemanal, true, 5, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 1, 14)));
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 1, 14)));
    TGlobal::GetProxVencimentoContinuo(PrSemanal, true, 5, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 1, 21)));
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 1, 21)));

    // The step starts from VencimentoDiaUtil, not from the nominal date.
    TRetVencimento::VencimentoContinuo = EncodeDate(2000, 1, 1);
    TRetVencimento::VencimentoDiaUtil = EncodeDate(2019, 11, 30);
    TGlobal::GetProxVencimentoContinuo(PrTrimestral, true, 30, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2020, 3, 2)));
    // Three months are counted from 2 March, so the series is now on day 2 although 30 is still
    // passed.
    TGlobal::GetProxVencimentoContinuo(PrTrimestral, true, 30, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2020, 6, 2)));

    Seed(EncodeDate(2019, 2, 1));
    TGlobal::GetProxVencimentoContinuo(PrQuinzenal, false, 1, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 2, 16)));
    TGlobal::GetProxVencimentoContinuo(PrSemestral, false, 1, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 8, 16)));
    // 16 August 2020 is a Sunday and stays, because the business-day flag is false.
    TGlobal::GetProxVencimentoContinuo(PrAnual, false, 1, nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2020, 8, 16)));
}

// Results must be read from the static dates, since neither the return value nor the object passed
// in carries them.
TEST(GetProxVencimentoContinuo, ReturnsNullAndIgnoresItsArgument) {
    TRetVencimento given;
    Seed(EncodeDate(2019, 1, 5));
    EXPECT_EQ(TGlobal::GetProxVencimentoContinuo(PrSemanal, false, 5, &given), nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 1, 12)));
    // A period outside the enumeration changes nothing.
    EXPECT_EQ(TGlobal::GetProxVencimentoContinuo(static_cast<TPeriodo>(6), true, 5, &given), nullptr);
    EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 1, 12)));
    EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 1, 12)));
}

// The nominal date is stored before the day is placed, so the error leaves it one month ahead
// while the charged date stays behind. A caller that catches the error must set both dates again
// before it continues the series.
TEST(GetProxVencimentoContinuo, DayBelowOneFailsAfterTheNominalDateMoved) {
    for (int dia : {0, -3}) {
        // The two starting dates differ so that the checks can tell which one moved: 31 January
        // becomes 28 February, and 30 January remains.
        TRetVencimento::VencimentoContinuo = EncodeDate(2019, 1, 31);
        TRetVencimento::VencimentoDiaUtil = EncodeDate(2019, 1, 30);
        EXPECT_THROW(TGlobal::GetProxVencimentoContinuo(PrMensal, true, dia, nullptr), EConvertError) << dia;
        EXPECT_EQ(Show(TRetVencimento::VencimentoContinuo), Show(EncodeDate(2019, 2, 28))) << dia;
        EXPECT_EQ(Show(TRetVencimento::VencimentoDiaUtil), Show(EncodeDate(2019, 1, 30))) << dia;
    }
}

TEST(CalendarNames, WeekdaysIncludingDateTimeZero) {
    const wchar_t* names[] = {L"Domingo",      L"Segunda-Feira", L"Terça-Feira", L"Quarta-Feira",
                              L"Quinta-Feira", L"Sexta-Feira",   L"Sábado"};
    // 6 January 2019 was a Sunday; the time of day does not change the weekday.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(TGlobal::DiaSemana(EncodeDate(2019, 1, 6) + i), names[i]);
        EXPECT_EQ(TGlobal::DiaSemana(EncodeDate(2019, 1, 6) + i + 0.999), names[i]);
    }
    // Date zero is 30 December 1899, a Saturday, so the weekday calculation must also hold at zero
    // and below it.
    EXPECT_EQ(TGlobal::DiaSemana(0), L"Sábado");
    EXPECT_EQ(TGlobal::DiaSemana(-1), L"Sexta-Feira");
}

// GetNomeMes is overloaded on a month number and on a date. The last day of each month at 18:00
// checks that the time of day does not push the date into the next month.
TEST(CalendarNames, MonthsByNumberAndByDate) {
    const wchar_t* names[] = {L"Janeiro", L"Fevereiro", L"Março",    L"Abril",   L"Maio",     L"Junho",
                              L"Julho",   L"Agosto",    L"Setembro", L"Outubro", L"Novembro", L"Dezembro"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(TGlobal::GetNomeMes(m), names[m - 1]);
        EXPECT_EQ(TGlobal::GetNomeMes(EncodeDate(2019, m, DateTime::DaysInMonth(2019, m)) + 0.75),
                  names[m - 1]);
    }
    for (int m : {0, 13, -1}) EXPECT_EQ(TGlobal::GetNomeMes(m), L"") << m;
    // The explicit TDateTime selects the date overload, where zero lies in December 1899; a plain
    // 0 is a month number and gives the empty text.
    EXPECT_EQ(TGlobal::GetNomeMes(TDateTime{0}), L"Dezembro");
}
