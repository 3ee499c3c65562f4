// Text to date-time conversion under regional format settings, in the manner of Delphi's StrToDateTime.
#pragma once
#include <string>
#include <string_view>

#include "rtl/DateTime.h"

namespace DateTime {

// The parts of the regional format that reading a date-time depends on.
struct TFormatSettings {
    std::wstring ShortDateFormat = L"M/d/yyyy";  // only the order of d, M and y matters for reading
    wchar_t DateSeparator = L'/';
    wchar_t TimeSeparator = L':';
    wchar_t DecimalSeparator = L'.';
    std::wstring TimeAMString = L"AM";
    std::wstring TimePMString = L"PM";
    // Two-digit years fall within this many years before the current year (and 100 - this after it).
    int TwoDigitYearCenturyWindow = 50;
};

// The current user's regional settings, read now.
TFormatSettings LocaleFormatSettings();

// Reads "date [time]" or "time": the date as two or three numbers joined by the date separator in the
// order of the short date format (two numbers: the current year), the time as hours[:minutes[:seconds
// [.milliseconds]]] with an optional AM/PM marker. Blanks around the parts are allowed.
[[nodiscard]] bool TryStrToDateTime(std::wstring_view text, TDateTime& value, const TFormatSettings& settings);
// As TryStrToDateTime; throws EConvertError("'<text>' is not a valid date and time").
TDateTime StrToDateTime(std::wstring_view text, const TFormatSettings& settings);
TDateTime StrToDateTime(std::wstring_view text);  // under LocaleFormatSettings()

}  // namespace DateTime
