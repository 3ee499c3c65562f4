#include "install/LogFileName.h"

#include "rtl/Text.h"

std::wstring LogFileName(TDateTime when) {
    DateTime::DateParts d = DateTime::DecodeDate(when);
    DateTime::TimeParts t = DateTime::DecodeTime(when);
    return Text::Format(L"%02d%02d%04d%02d%02d%02d.log", d.Day, d.Month, d.Year, t.Hour, t.Minute, t.Second);
}
