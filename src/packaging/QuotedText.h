// Quote handling shared by the compiler tool and the package source reader.
#pragma once
#include <string>
#include <string_view>

// Removes one pair of matching outer quotes (single or double) from a text longer than one character.
inline std::wstring RemoveOuterQuotes(std::wstring_view s) {
    if (s.size() > 1 && (s.front() == L'\'' || s.front() == L'"') && s.back() == s.front())
        return std::wstring(s.substr(1, s.size() - 2));
    return std::wstring(s);
}
