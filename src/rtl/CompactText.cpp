/*
 * Keeps a text in a variant whose active member is its mode: std::string with one byte per
 * character, or std::wstring. Append moves from narrow to wide when it must, and no method here
 * goes back. The narrow branches widen through unsigned char, so that bytes from 0x80 up become
 * U+0080 to U+00FF instead of being sign-extended.
 */
#include "rtl/CompactText.h"

#include <algorithm>

namespace {
bool FitsInByte(wchar_t c) { return c <= 0xFF; }
}  // namespace

void TCompactText::Append(std::wstring_view text) {
    if (auto* wide = std::get_if<std::wstring>(&FText)) {
        wide->append(text);
        return;
    }
    std::string& narrow = std::get<std::string>(FText);
    // The whole piece is tested before any of it is added, so the narrow text is still intact for
    // the conversion.
    if (!std::all_of(text.begin(), text.end(), FitsInByte)) {
        std::wstring wide;
        wide.reserve(narrow.size() + text.size());
        for (char c : narrow) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
        wide.append(text);
        // Destroys the string that narrow refers to, so this has to follow the copying.
        FText = std::move(wide);
        return;
    }
    const size_t at = narrow.size();
    narrow.resize(at + text.size());
    for (size_t i = 0; i < text.size(); ++i) narrow[at + i] = static_cast<char>(text[i]);
}

void TCompactText::AppendLatin1(std::string_view text) {
    if (auto* narrow = std::get_if<std::string>(&FText)) {
        narrow->append(text);
        return;
    }
    std::wstring& wide = std::get<std::wstring>(FText);
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
}

// The view points into FText and may dangle after the next append or reserve.
std::string_view TCompactText::Latin1(size_t pos, size_t n) const {
    if (const auto* narrow = std::get_if<std::string>(&FText)) return std::string_view(*narrow).substr(pos, n);
    return {};
}

void TCompactText::reserve(size_t length) {
    std::visit([length](auto& text) { text.reserve(length); }, FText);
}

size_t TCompactText::size() const {
    return std::visit([](const auto& text) { return text.size(); }, FText);
}

wchar_t TCompactText::operator[](size_t i) const {
    if (const auto* wide = std::get_if<std::wstring>(&FText)) return (*wide)[i];
    return static_cast<wchar_t>(static_cast<unsigned char>(std::get<std::string>(FText)[i]));
}

size_t TCompactText::find(wchar_t c, size_t pos) const {
    if (const auto* wide = std::get_if<std::wstring>(&FText)) return wide->find(c, pos);
    // Without this test the cast would cut U+0141 to 0x41 and find an 'A'.
    if (!FitsInByte(c)) return npos;
    return std::get<std::string>(FText).find(static_cast<char>(c), pos);
}

size_t TCompactText::find(std::wstring_view s, size_t pos) const {
    if (const auto* wide = std::get_if<std::wstring>(&FText)) return wide->find(s, pos);
    if (!std::all_of(s.begin(), s.end(), FitsInByte)) return npos;
    return std::get<std::string>(FText).find(std::string(s.begin(), s.end()), pos);
}

bool TCompactText::HasAt(size_t pos, std::wstring_view s) const {
    // pos is compared first so that the subtraction cannot wrap.
    if (pos > size() || size() - pos < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if ((*this)[pos + i] != s[i]) return false;
    return true;
}

std::wstring TCompactText::substr(size_t pos, size_t n) const {
    std::wstring out;
    AppendTo(out, pos, n);
    return out;
}

void TCompactText::AppendTo(std::wstring& out, size_t pos, size_t n) const {
    if (const auto* wide = std::get_if<std::wstring>(&FText)) {
        out.append(*wide, pos, n);
        return;
    }
    const std::string& narrow = std::get<std::string>(FText);
    // Needs pos at most the size. With 10 characters, pos 4 and n 20, end is 10.
    const size_t end = pos + std::min(n, narrow.size() - pos);
    out.reserve(out.size() + (end - pos));
    for (size_t i = pos; i < end; ++i) out += static_cast<wchar_t>(static_cast<unsigned char>(narrow[i]));
}
