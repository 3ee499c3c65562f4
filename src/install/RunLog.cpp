#include "install/RunLog.h"

#include <windows.h>

#include "common/QZUtils.h"
#include "rtl/Text.h"

void AppendToRunLog(const std::wstring& LogFile, const std::wstring& Line) {
    TUtils::WriteFile(LogFile, Text::ToCodePageNoBestFit(Line, CP_ACP));
}
