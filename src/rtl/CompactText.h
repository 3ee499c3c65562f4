// Text held in half the memory while it can be: one byte per character as long as every character is below
// U+0100 (which covers ASCII, and so most of the text of project files), else as UTF-16 like std::wstring.
// Reads give UTF-16 either way.
#pragma once
#include <string>
#include <string_view>
#include <variant>

class TCompactText {
public:
    static constexpr size_t npos = std::wstring::npos;

    TCompactText() = default;
    explicit TCompactText(std::wstring_view text) { Append(text); }
    // Takes characters below U+0100 given one per byte (Latin-1, which ASCII is part of) as they are, without a copy.
    static TCompactText AdoptLatin1(std::string text) {
        TCompactText t;
        t.FText = std::move(text);
        return t;
    }

    // Adds text at the end; the first character that does not fit in a byte turns the whole text into UTF-16.
    void Append(std::wstring_view text);
    // Adds characters below U+0100 given one per byte (Latin-1, which ASCII is part of).
    void AppendLatin1(std::string_view text);
    // The characters [pos, pos + n) one per byte, when the text is held so; empty otherwise.
    std::string_view Latin1(size_t pos, size_t n) const;
    // Makes room for that many characters in all, so that appending pieces does not copy the text each time it grows.
    void reserve(size_t length);

    size_t size() const;
    bool empty() const { return size() == 0; }
    wchar_t operator[](size_t i) const;
    // As std::wstring's: the first position at or after pos, or npos.
    size_t find(wchar_t c, size_t pos = 0) const;
    size_t find(std::wstring_view s, size_t pos = 0) const;
    // Whether the text from pos on begins with s (false when it is shorter).
    bool HasAt(size_t pos, std::wstring_view s) const;
    // As std::wstring's (pos at most size()).
    std::wstring substr(size_t pos = 0, size_t n = npos) const;
    // Appends the characters [pos, pos + n) to out.
    void AppendTo(std::wstring& out, size_t pos = 0, size_t n = npos) const;

private:
    std::variant<std::string, std::wstring> FText;
};
