#include "rtl/DateTime.h"

#include <cmath>

#include "rtl/Exception.h"

namespace DateTime {

namespace {
constexpr double kMsPerDay = 86400000.0;
// Days from 1 January 0001 to 30 December 1899.
constexpr int kDelta = 693594;

// Counts the given day too. For 30 December 1899 it adds 692770 + 474 - 18 + 4 + 334 + 30 =
// 693594, which is kDelta, so that date encodes as 0.
int DaysBefore(int year, int month, int day) {
    static const int cum[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                   {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    const int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + cum[IsLeapYear(year) ? 1 : 0][month - 1] + day;
}
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // The month is tested before DaysInMonth uses it as an array index. On failure result is left
    // unchanged.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    result = static_cast<double>(DaysBefore(year, month, day) - kDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) RAISE(EConvertError, L"Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        RAISE(EConvertError, L"Invalid argument to time encode");
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
}

namespace {
// Splits into whole days since 1 January 0001 (day 1) and milliseconds of the day.
void Split(TDateTime value, long long& days, long long& ms) {
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    ms = std::llround(frac * kMsPerDay);
    days = static_cast<long long>(whole);
    // Rounding can reach a full day, as with 0.9999999999. The time then becomes 0 and the date
    // moves one day away from zero.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        days += value < 0 ? -1 : 1;
    }
    days += kDelta;
}
}  // namespace

DateParts DecodeDate(TDateTime value) {
    long long days, ms;
    Split(value, days, ms);
    if (days <= 0) return {0, 0, 0};
    long long d = days - 1;
    int y = 1;
    y += static_cast<int>(d / 146097) * 400;
    d %= 146097;
    long long c = d / 36524;
    // The last day of a 400-year cycle has d = 146096, and 146096 / 36524 is 4. It still belongs
    // to the fourth century, not to a fifth.
    if (c == 4) c = 3;
    y += static_cast<int>(c) * 100;
    d -= c * 36524;
    y += static_cast<int>(d / 1461) * 4;
    d %= 1461;
    long long yy = d / 365;
    // Likewise for the last day of a leap year: 31 December 0004 has d = 1460, which divides to 4
    // but lies in the fourth year.
    if (yy == 4) yy = 3;
    y += static_cast<int>(yy);
    d -= yy * 365;
    int month = 1;
    for (;;) {
        int dim = DaysInMonth(y, month);
        if (d < dim) break;
        d -= dim;
        ++month;
    }
    return {y, month, static_cast<int>(d) + 1};
}

TimeParts DecodeTime(TDateTime value) {
    long long days, ms;
    Split(value, days, ms);
    TimeParts t;
    t.Hour = static_cast<int>(ms / 3600000);
    t.Minute = static_cast<int>(ms / 60000 % 60);
    t.Second = static_cast<int>(ms / 1000 % 60);
    t.Millisecond = static_cast<int>(ms % 1000);
    return t;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

// Gives 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value) {
    long long days, ms;
    Split(value, days, ms);
    // Day 1 (1 January 0001) was a Monday.
    return static_cast<int>(days % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months) {
    DateParts d = DecodeDate(value);
    // Counts months from year 0 so that year changes carry over. 31 January 2023 plus 1 gives
    // 24277, hence month 2 of 2023, and the day is cut to 28.
    int total = d.Year * 12 + (d.Month - 1) + months;
    int year = total / 12, month = total % 12 + 1;
    int day = d.Day > DaysInMonth(year, month) ? DaysInMonth(year, month) : d.Day;
    double time = std::fabs(value - std::trunc(value));
    TDateTime date = EncodeDate(year, month, day);
    return date >= 0 ? date + time : date - time;
}

TDateTime FromSystemTime(const SYSTEMTIME& st) {
    TDateTime date = EncodeDate(st.wYear, st.wMonth, st.wDay);
    TDateTime time = EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return date >= 0 ? date + time : date - time;
}

SYSTEMTIME ToSystemTime(TDateTime value) {
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(d.Year);
    st.wMonth = static_cast<WORD>(d.Month);
    st.wDay = static_cast<WORD>(d.Day);
    // SYSTEMTIME counts weekdays from 0 for Sunday.
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
    st.wHour = static_cast<WORD>(t.Hour);
    st.wMinute = static_cast<WORD>(t.Minute);
    st.wSecond = static_cast<WORD>(t.Second);
    st.wMilliseconds = static_cast<WORD>(t.Millisecond);
    return st;
}

TDateTime Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FromSystemTime(st);
}

TDateTime Today() { return DateOf(Now()); }

TDateTime FromFileTimeUtc(const FILETIME& ft) {
    FILETIME local;
    SYSTEMTIME st;
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToSystemTime(&local, &st);
    return FromSystemTime(st);
}

}  // namespace DateTime
