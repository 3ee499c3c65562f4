// The characters of an XML text as the units its encoding stores them in: single bytes (UTF-8 and the code pages,
// whose markup characters are single ASCII bytes) or UTF-16 code units in either byte order. Places in a
// document's text count these units; a unit below 0x80 is the ASCII character of that code.
#pragma once
#include <cstring>
#include <string_view>

#include "platform/XmlStructure.h"

namespace XmlUnits {

inline bool IsSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class TText {
public:
    // body: the text after the byte-order mark.
    TText(std::string_view body, XmlStructure::Units kind)
        : FText(body), FWidth(kind == XmlStructure::Units::Bytes ? 1 : 2), FHigh(kind == XmlStructure::Units::Utf16LE ? 1 : 0) {}
    size_t size() const { return FText.size() / FWidth; }
    size_t Width() const { return FWidth; }
    unsigned operator[](size_t i) const {
        if (FWidth == 1) return static_cast<unsigned char>(FText[i]);
        return static_cast<unsigned char>(FText[2 * i + 1 - FHigh]) | (static_cast<unsigned>(static_cast<unsigned char>(FText[2 * i + FHigh])) << 8);
    }
    // The first unit c at or after from, or npos.
    size_t Find(unsigned c, size_t from) const {
        if (FWidth == 1) {
            if (from >= FText.size()) return std::string_view::npos;
            const void* at = memchr(FText.data() + from, static_cast<int>(c), FText.size() - from);
            return at ? static_cast<size_t>(static_cast<const char*>(at) - FText.data()) : std::string_view::npos;
        }
        for (size_t i = from; i < size(); ++i)
            if ((*this)[i] == c) return i;
        return std::string_view::npos;
    }

private:
    std::string_view FText;
    size_t FWidth;
    size_t FHigh;  // in UTF-16: which byte of a unit holds its high half
};

// Whether units hold the ASCII text s at i.
inline bool Matches(const TText& units, size_t i, std::string_view s) {
    if (i + s.size() > units.size()) return false;
    for (size_t k = 0; k < s.size(); ++k)
        if (units[i + k] != static_cast<unsigned char>(s[k])) return false;
    return true;
}

// The first place at or after from where the ASCII text s begins, or npos.
inline size_t Find(const TText& units, std::string_view s, size_t from) {
    for (size_t i = units.Find(static_cast<unsigned char>(s[0]), from); i != std::string_view::npos;
         i = units.Find(static_cast<unsigned char>(s[0]), i + 1))
        if (Matches(units, i, s)) return i;
    return std::string_view::npos;
}

}  // namespace XmlUnits
