// Delphi date-times: days since 30 December 1899 as a double, the fraction being the time of day.
#pragma once
#include <windows.h>

#include <string>

using TDateTime = double;

namespace DateTime {

struct DateParts {
    int Year, Month, Day;
};
struct TimeParts {
    int Hour, Minute, Second, Millisecond;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Throws EConvertError("Invalid argument to date encode") for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
[[nodiscard]] bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Throws EConvertError("Invalid argument to time encode") for an impossible time.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
// Whole-day part; for negative values the day is the integer part (time counts away from zero).
TDateTime DateOf(TDateTime value);
// 1 = Sunday .. 7 = Saturday, as Delphi's DayOfWeek.
int DayOfWeek(TDateTime value);
// Adds calendar months; the day is clamped to the target month's length; the time is kept.
TDateTime IncMonth(TDateTime value, int months);

TDateTime Now();   // local time
TDateTime Today();  // local date, no time
TDateTime FromSystemTime(const SYSTEMTIME& st);
SYSTEMTIME ToSystemTime(TDateTime value);
// A file time (UTC) as a local date-time.
TDateTime FromFileTimeUtc(const FILETIME& ft);

}  // namespace DateTime
