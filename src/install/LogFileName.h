// Names of the run's log files: the local date and time as "DDMMYYYYhhmmss" (the "mm" after "hh" being
// the minute) followed by ".log".
#pragma once
#include <string>

#include "rtl/DateTime.h"

std::wstring LogFileName(TDateTime when);
