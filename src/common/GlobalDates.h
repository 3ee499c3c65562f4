// TGlobal's due-date and calendar-name routines (unit QZ.Global).
#pragma once
#include <string>

#include "common/QZCommon.h"
#include "common/RetVencimento.h"
#include "rtl/DateTime.h"

class TGlobalDates {
public:
    // The due date one period after Vencimento, moved from Saturday or Sunday to the following Monday
    // when VencDiaUtil is set. A period outside the enumeration gives the current local date-time.
    static TDateTime GetProxVencimento(TPeriodo Periodo, bool VencDiaUtil, TDateTime Vencimento);
    // Advances TRetVencimento's two class-wide dates by one period; DiaVencto is the day of the month
    // that monthly series keep (above the month's length: its last day). Vencimento is not consulted
    // and the result is always null. A DiaVencto below 1 raises EConvertError for monthly series,
    // after VencimentoContinuo has moved on and before VencimentoDiaUtil changes.
    static TRetVencimento* GetProxVencimentoContinuo(TPeriodo Periodo, bool VencDiaUtil, int DiaVencto,
                                                     TRetVencimento* Vencimento);
    // Portuguese weekday name ("Domingo" .. "Sábado").
    static std::wstring DiaSemana(TDateTime Data);
    // Portuguese month name of a date, or of a month number (empty text outside 1 to 12).
    static std::wstring GetNomeMes(TDateTime Data);
    static std::wstring GetNomeMes(int Mes);
};
