#include "rtl/StringList.h"

#include <windows.h>

#include <algorithm>

#include "rtl/Exception.h"
#include "rtl/Text.h"

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        RAISE(EListError, L"List index out of bounds (" + std::to_wstring(index) + L")");
}

const std::wstring& TStringList::operator[](int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

std::wstring& TStringList::operator[](int index) {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

int TStringList::Add(std::wstring item) {
    FItems.push_back(std::move(item));
    return Count() - 1;
}

void TStringList::Insert(int index, std::wstring item) {
    // An index equal to Count() is let through and appends. CheckIndex is reached only with an
    // index it refuses, so here it always throws.
    if (index < 0 || index > Count()) CheckIndex(index);
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(std::wstring_view item) const {
    for (int i = 0; i < Count(); ++i)
        if (Text::SameText(FItems[static_cast<size_t>(i)], item)) return i;
    return -1;
}

void TStringList::Sort() {
    // The stable sort keeps items that differ only in case in their previous order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size())) == CSTR_LESS_THAN;
    });
}

std::wstring TStringList::Names(int index) const {
    const std::wstring& s = (*this)[index];
    size_t p = s.find(L'=');
    return p == std::wstring::npos ? std::wstring() : s.substr(0, p);
}

std::wstring TStringList::ValueFromIndex(int index) const {
    const std::wstring& s = (*this)[index];
    size_t p = s.find(L'=');
    // Only the first '=' splits: "a=b=c" gives "b=c".
    return p == std::wstring::npos ? std::wstring() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::wstring_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::wstring& s = FItems[static_cast<size_t>(i)];
        size_t p = s.find(L'=');
        // An entry without '=' has no name and is passed over; "=x" matches the empty name.
        if (p != std::wstring::npos && Text::SameText(std::wstring_view(s).substr(0, p), name)) return i;
    }
    return -1;
}

std::wstring TStringList::Values(std::wstring_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::wstring() : ValueFromIndex(i);
}

void TStringList::SetValue(std::wstring_view name, std::wstring_view value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::wstring entry = std::wstring(name) + L"=" + std::wstring(value);
    if (i >= 0)
        FItems[static_cast<size_t>(i)] = std::move(entry);
    else
        FItems.push_back(std::move(entry));
}

std::wstring TStringList::Text() const {
    std::wstring r;
    for (const auto& s : FItems) r += s + L"\r\n";
    return r;
}

void TStringList::SetText(std::wstring_view text) {
    FItems.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of(L"\r\n", i);
        if (e == std::wstring_view::npos) {
            FItems.emplace_back(text.substr(i));
            break;
        }
        FItems.emplace_back(text.substr(i, e - i));
        // CR LF counts as one line end, so "a\r\n\nb" gives "a", "" and "b".
        if (text[e] == L'\r' && e + 1 < text.size() && text[e + 1] == L'\n') ++e;
        i = e + 1;
    }
}
