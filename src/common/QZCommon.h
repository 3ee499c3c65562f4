// Unit QZ.Common: the billing period of the due-date helpers, and nothing else.
#pragma once
#include <cstdint>

// One step of a recurring charge. The ordinals are part of the library's interface.
enum TPeriodo : std::uint8_t {
    PrSemanal = 0,     // 7 days
    PrQuinzenal = 1,   // 360 hours (15 days)
    PrMensal = 2,      // 1 calendar month
    PrTrimestral = 3,  // 3 calendar months
    PrSemestral = 4,   // 6 calendar months
    PrAnual = 5        // 12 calendar months
};
