// The result of a continuous due-date series: two dates shared by the whole process.
#pragma once
#include "rtl/DateTime.h"

// Has no per-object state. A caller seeds both dates with the last due date of a series, calls
// TGlobal::GetProxVencimentoContinuo and reads both for the next one. The dates are unguarded
// process-wide state: calls and the reads that follow them must not overlap between threads.
class TRetVencimento {
public:
    // Nominal due date: in monthly series it stays on the chosen day of the month (or the month's
    // last day) and is never moved off a weekend.
    static inline TDateTime VencimentoContinuo = 0;
    // Date actually charged: the nominal date, moved to the following Monday when it falls on a
    // weekend and the caller asked for business days.
    static inline TDateTime VencimentoDiaUtil = 0;
};
