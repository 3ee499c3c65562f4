// The characters of an XML text as the units its encoding stores them in: single bytes (UTF-8 and the code pages,
// whose markup characters are single ASCII bytes) or UTF-16 code units in either byte order. Places in a
// document's text count these units; a unit below 0x80 is the ASCII character of that code.
#pragma once
#include <cstring>
#include <string_view>

#include "platform/XmlStructure.h"

namespace XmlUnits {

inline bool IsSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class TBytes {
public:
    static constexpr size_t Width = 1;
    explicit TBytes(std::string_view body) : FText(body) {}
    size_t size() const { return FText.size(); }
    unsigned operator[](size_t i) const { return static_cast<unsigned char>(FText[i]); }
    // The first unit c at or after from, or npos.
    size_t Find(unsigned c, size_t from) const {
        if (from >= FText.size()) return std::string_view::npos;
        const void* at = memchr(FText.data() + from, static_cast<int>(c), FText.size() - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - FText.data()) : std::string_view::npos;
    }

private:
    std::string_view FText;
};

template <bool BigEndian>
class TUtf16 {
public:
    static constexpr size_t Width = 2;
    explicit TUtf16(std::string_view body) : FText(body) {}
    size_t size() const { return FText.size() / 2; }
    unsigned operator[](size_t i) const {
        const unsigned a = static_cast<unsigned char>(FText[2 * i]), b = static_cast<unsigned char>(FText[2 * i + 1]);
        return BigEndian ? (a << 8) | b : a | (b << 8);
    }
    size_t Find(unsigned c, size_t from) const {
        for (size_t i = from; i < size(); ++i)
            if ((*this)[i] == c) return i;
        return std::string_view::npos;
    }

private:
    std::string_view FText;
};

// Calls f with the units of body (the text after the byte-order mark) as the layout has them.
template <typename F>
decltype(auto) Visit(std::string_view body, XmlStructure::Units kind, F&& f) {
    switch (kind) {
        case XmlStructure::Units::Utf16LE: return f(TUtf16<false>(body));
        case XmlStructure::Units::Utf16BE: return f(TUtf16<true>(body));
        default: return f(TBytes(body));
    }
}

// Whether units hold the ASCII text s at i.
template <typename Units>
bool Matches(const Units& units, size_t i, std::string_view s) {
    if (i + s.size() > units.size()) return false;
    for (size_t k = 0; k < s.size(); ++k)
        if (units[i + k] != static_cast<unsigned char>(s[k])) return false;
    return true;
}

// The first place at or after from where the ASCII text s begins, or npos.
template <typename Units>
size_t Find(const Units& units, std::string_view s, size_t from) {
    for (size_t i = units.Find(static_cast<unsigned char>(s[0]), from); i != std::string_view::npos;
         i = units.Find(static_cast<unsigned char>(s[0]), i + 1))
        if (Matches(units, i, s)) return i;
    return std::string_view::npos;
}

}  // namespace XmlUnits
