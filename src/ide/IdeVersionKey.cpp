/*
 * Turns a version subkey name into a whole number by first admitting only digits and full stops
 * and then adding up the digits by hand, with 0 for a name that has no whole value.
 */
#include "ide/IdeVersionKey.h"

#include <climits>

namespace IdeVersionKey {

bool IsVersionKeyName(std::wstring_view name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (!(c >= L'0' && c <= L'9') && c != L'.') return false;
    return true;
}

int WholeVersionNumber(std::wstring_view name) {
    if (!IsVersionKeyName(name)) return 0;
    size_t dot = name.find(L'.');
    std::wstring_view whole = name.substr(0, dot);
    std::wstring_view fraction = dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot + 1);
    // A second separator makes the text no number at all; it has no whole value.
    if (fraction.find(L'.') != std::wstring_view::npos) return 0;
    if (whole.empty() && fraction.empty()) return 0;
    // Only zeros may follow the full stop: "20.00" gives 20, "5.5" gives 0.
    for (wchar_t c : fraction)
        if (c != L'0') return 0;
    long long value = 0;
    for (wchar_t c : whole) {
        value = value * 10 + (c - L'0');
        // Checked after each digit, so value itself cannot overflow, however long the name is.
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace IdeVersionKey
