// A text encoding named by its code page (the library's TEncoding): bytes to text and back.
#pragma once
#include <string>
#include <string_view>

class TEncoding {
public:
    explicit constexpr TEncoding(unsigned codePage) : FCodePage(codePage) {}
    unsigned CodePage() const { return FCodePage; }
    std::wstring GetString(std::string_view bytes) const;
    // Characters the code page cannot hold become its default character.
    std::string GetBytes(std::wstring_view text) const;

    static const TEncoding& UTF8();
    static const TEncoding& ANSI();  // the system's ANSI code page
    // Code page of a MIME charset name ("utf-8", "ISO-8859-1", "windows-1252", "us-ascii", ...), letter
    // case ignored; 0 when the name is not known.
    static unsigned CodePageOfCharset(std::wstring_view name);

private:
    unsigned FCodePage;
};
