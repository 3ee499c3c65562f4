/*
 * Works out when a recurring charge next falls due and gives Portuguese names for weekdays and
 * months. GetProxVencimento does the date arithmetic from its arguments, while
 * GetProxVencimentoContinuo uses it to move a running series held in TRetVencimento's static
 * dates. Callers therefore share one series, and each call builds on what the previous one left,
 * so the starting dates must be in place before the first call.
 */
#include "common/GlobalDates.h"

namespace {

constexpr int kSunday = 1;
constexpr int kSaturday = 7;

// Moves a Saturday or a Sunday to the following Monday.
TDateTime SkipWeekend(TDateTime value) {
    switch (DateTime::DayOfWeek(value)) {
        case kSunday: return value + 1;    // 24 hours
        case kSaturday: return value + 2;  // 48 hours
        default: return value;
    }
}

}  // namespace

TDateTime TGlobalDates::GetProxVencimento(TPeriodo Periodo, bool VencDiaUtil, TDateTime Vencimento) {
    TDateTime result;
    switch (Periodo) {
        case PrSemanal: result = Vencimento + 7; break;
        // 360 hours are 15 days, so a fortnight from the 1st falls on the 16th.
        case PrQuinzenal: result = Vencimento + 360.0 / 24.0; break;
        case PrMensal: result = DateTime::IncMonth(Vencimento, 1); break;
        case PrTrimestral: result = DateTime::IncMonth(Vencimento, 3); break;
        case PrSemestral: result = DateTime::IncMonth(Vencimento, 6); break;
        case PrAnual: result = DateTime::IncMonth(Vencimento, 12); break;
        // Returns at once, so the current time is never moved off a weekend.
        default: return DateTime::Now();
    }
    return VencDiaUtil ? SkipWeekend(result) : result;
}

TRetVencimento* TGlobalDates::GetProxVencimentoContinuo(TPeriodo Periodo, bool VencDiaUtil, int DiaVencto,
                                                        TRetVencimento* /*Vencimento*/) {
    switch (Periodo) {
        case PrSemanal:
        case PrQuinzenal:
        case PrTrimestral:
        case PrSemestral:
        case PrAnual:
            // These series continue from the charged date, weekend moves included.
            TRetVencimento::VencimentoDiaUtil =
                GetProxVencimento(Periodo, VencDiaUtil, TRetVencimento::VencimentoDiaUtil);
            // Keeps both dates equal, so a later monthly call counts on from the date last
            // charged.
            TRetVencimento::VencimentoContinuo = TRetVencimento::VencimentoDiaUtil;
            break;
        case PrMensal: {
            // Monthly series continue from the nominal date, so the chosen day returns after a short month.
            TRetVencimento::VencimentoContinuo = GetProxVencimento(PrMensal, false, TRetVencimento::VencimentoContinuo);
            const DateTime::DateParts d = DateTime::DecodeDate(TRetVencimento::VencimentoContinuo);
            // With DiaVencto 31, a nominal 28 February steps to 28 March; 28 differs from 31 and
            // March has 31 days, so the date becomes 31 March. In April the last day, 30, is used
            // instead.
            if (d.Day != DiaVencto) {
                const int last = DateTime::DaysInMonth(d.Year, d.Month);
                // A day below 1 cannot be placed in the month: EncodeDate raises the conversion error.
                TRetVencimento::VencimentoContinuo = DateTime::EncodeDate(d.Year, d.Month, last >= DiaVencto ? DiaVencto : last);
            }
            // The weekend move touches only the charged date: a nominal Saturday the 10th is
            // charged on Monday the 12th, yet the next month still counts from the 10th.
            TRetVencimento::VencimentoDiaUtil = TRetVencimento::VencimentoContinuo;
            if (VencDiaUtil) TRetVencimento::VencimentoDiaUtil = SkipWeekend(TRetVencimento::VencimentoContinuo);
            break;
        }
        default: break;
    }
    return nullptr;
}

std::wstring TGlobalDates::DiaSemana(TDateTime Data) {
    static const wchar_t* const names[] = {L"Domingo",      L"Segunda-Feira", L"Terça-Feira", L"Quarta-Feira",
                                           L"Quinta-Feira", L"Sexta-Feira",   L"Sábado"};
    const int day = DateTime::DayOfWeek(Data);
    // The name table starts at Sunday, which DayOfWeek numbers 1, hence the shift by one.
    return day >= 1 && day <= 7 ? names[day - 1] : L"";
}

std::wstring TGlobalDates::GetNomeMes(TDateTime Data) { return GetNomeMes(DateTime::DecodeDate(Data).Month); }

std::wstring TGlobalDates::GetNomeMes(int Mes) {
    static const wchar_t* const names[] = {L"Janeiro", L"Fevereiro", L"Março",    L"Abril",   L"Maio",     L"Junho",
                                           L"Julho",   L"Agosto",    L"Setembro", L"Outubro", L"Novembro", L"Dezembro"};
    return Mes >= 1 && Mes <= 12 ? names[Mes - 1] : L"";
}
