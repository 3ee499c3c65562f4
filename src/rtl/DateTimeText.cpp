#include "rtl/DateTimeText.h"

#include <windows.h>

#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace DateTime {

namespace {

// The count returned by GetLocaleInfoW includes the terminating null, hence n - 1. A failed query
// gives an empty string, which LocaleFormatSettings takes as "keep the default" for the separators
// and the date format.
std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[128] = {};
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    return n > 0 ? std::wstring(buffer, n - 1) : std::wstring();
}

enum class DateOrder { MDY, DMY, YMD };

// The first field letter decides: "dd.MM.yyyy" gives DMY, "yyyy-MM-dd" gives YMD. A format without
// such a letter counts as MDY.
DateOrder OrderOf(std::wstring_view format) {
    for (wchar_t c : format) {
        switch (c) {
            case L'y': case L'Y': return DateOrder::YMD;
            case L'M': case L'm': return DateOrder::MDY;
            case L'd': case L'D': return DateOrder::DMY;
            default: break;
        }
    }
    return DateOrder::MDY;
}

// A cursor over the text with the scanners the conversion is built from.
struct Scanner {
    std::wstring_view s;
    size_t pos = 0;

    void Blanks() {
        while (pos < s.size() && s[pos] == L' ') ++pos;
    }
    bool AtEnd() {
        Blanks();
        return pos >= s.size();
    }
    // Up to four digits, after optional blanks.
    bool Number(int& value, int& digits) {
        Blanks();
        value = 0;
        digits = 0;
        // The limit of four keeps the value at 9999 or less; a fifth digit stays under the cursor
        // for the next scanner to meet.
        while (pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9' && digits < 4) {
            value = value * 10 + (s[pos] - L'0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool Char(wchar_t c) {
        Blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Word(std::wstring_view w) {
        Blanks();
        // A locale may have no AM/PM texts. An empty word would match anywhere without moving the
        // cursor and turn plain times into morning ones.
        if (w.empty() || !Text::SameText(s.substr(pos, w.size()), w)) return false;
        pos += w.size();
        return true;
    }
};

int CurrentYear() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st.wYear;
}

bool ScanDate(Scanner& sc, TDateTime& date, const TFormatSettings& fs) {
    int n1, l1, n2, l2, n3 = 0, l3 = 0;
    if (!(sc.Number(n1, l1) && sc.Char(fs.DateSeparator) && sc.Number(n2, l2))) return false;
    const DateOrder order = OrderOf(fs.ShortDateFormat);
    int y, m, d, yearDigits;
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        switch (order) {
            case DateOrder::MDY: y = n3, yearDigits = l3, m = n1, d = n2; break;
            case DateOrder::DMY: y = n3, yearDigits = l3, m = n2, d = n1; break;
            default: y = n1, yearDigits = l1, m = n2, d = n3; break;
        }
        if (yearDigits <= 2) {
            // With the current year 2024 and a window of 50 the base is 1974. The year 80 becomes
            // 1980 and stays; 30 becomes 1930, lies before the base and moves on to 2030. A window
            // of 0 leaves the year in the current century.
            const int centuryBase = CurrentYear() - fs.TwoDigitYearCenturyWindow;
            y += centuryBase / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
        }
    } else {
        // Two numbers leave no place for a year, so YMD reads them as month and day, just like
        // MDY.
        y = CurrentYear();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    return TryEncodeDate(y, m, d, date);
}

// Sets ampm to 1 for morning and 2 for afternoon, and leaves it alone when no marker is found. The
// English markers are accepted beside the locale's own.
bool ScanAmPm(Scanner& sc, const TFormatSettings& fs, int& ampm) {
    if (sc.Word(fs.TimeAMString) || sc.Word(L"AM")) return ampm = 1, true;
    if (sc.Word(fs.TimePMString) || sc.Word(L"PM")) return ampm = 2, true;
    return false;
}

bool ScanTime(Scanner& sc, TDateTime& time, const TFormatSettings& fs) {
    int ampm = 0, digits = 0;
    ScanAmPm(sc, fs, ampm);
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!sc.Number(hour, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(minute, digits)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(second, digits)) return false;
            // The digits are taken as a count of milliseconds, not as a fraction: 10:20:30.5 means
            // 5 ms.
            if (sc.Char(fs.DecimalSeparator) && !sc.Number(ms, digits)) return false;
        }
    }
    // A marker may stand before or after the time; the second place is tried when the first had
    // none.
    if (ampm == 0) ScanAmPm(sc, fs, ampm);
    if (ampm != 0) {
        // On the 12-hour clock 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; 0 and 13 are
        // refused with a marker.
        if (hour == 0 || hour > 12) return false;
        if (ampm == 1 && hour == 12) hour = 0;
        if (ampm == 2 && hour < 12) hour += 12;
    }
    // EncodeTime throws for an impossible time, so the ranges are checked first to report failure
    // by the return value.
    if (hour > 23 || minute > 59 || second > 59 || ms > 999) return false;
    time = EncodeTime(hour, minute, second, ms);
    return true;
}

}  // namespace

TFormatSettings LocaleFormatSettings() {
    TFormatSettings fs;
    std::wstring shortDate = LocaleText(LOCALE_SSHORTDATE);
    if (!shortDate.empty()) {
        fs.ShortDateFormat = shortDate;
        // The separator is the first character of the format that is not part of a field or a quote.
        for (wchar_t c : shortDate) {
            // For "dd.MM.yyyy" the letters d are passed over and the dot is taken.
            if (!wcschr(L"dMyg' ", c)) {
                fs.DateSeparator = c;
                break;
            }
        }
    }
    std::wstring time = LocaleText(LOCALE_STIME);
    if (!time.empty()) fs.TimeSeparator = time[0];
    std::wstring decimal = LocaleText(LOCALE_SDECIMAL);
    if (!decimal.empty()) fs.DecimalSeparator = decimal[0];
    fs.TimeAMString = LocaleText(LOCALE_S1159);
    fs.TimePMString = LocaleText(LOCALE_S2359);
    return fs;
}

bool TryStrToDateTime(std::wstring_view text, TDateTime& value, const TFormatSettings& settings) {
    Scanner sc{text};
    TDateTime date = 0, time = 0;
    if (ScanDate(sc, date, settings)) {
        // The time, when there is one, is set off from the date by a blank.
        const bool blank = sc.pos < text.size() && text[sc.pos] == L' ';
        // AtEnd skips blanks, so the blank had to be noted before this call. Without that
        // condition "1/2/20245" would pass as the year 2024 followed by the hour 5.
        if (!sc.AtEnd() && !(blank && ScanTime(sc, time, settings))) return false;
    } else {
        sc.pos = 0;
        date = 0;
        if (!ScanTime(sc, time, settings)) return false;
    }
    // The result is stored after this last check, so a failed call leaves the caller's value
    // untouched.
    if (!sc.AtEnd()) return false;
    // Before 30 December 1899 the time counts away from zero.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDateTime(std::wstring_view text, const TFormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        RAISE(EConvertError, L"'" + std::wstring(text) + L"' is not a valid date and time");
    return value;
}

// Queries the locale on each call; a caller with many texts can fetch the settings once and pass
// them in.
TDateTime StrToDateTime(std::wstring_view text) { return StrToDateTime(text, LocaleFormatSettings()); }

}  // namespace DateTime
