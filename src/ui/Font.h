// Font descriptions and the per-DPI font handles made from them.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/UniqueHandle.h"
#include "ui/Colors.h"

namespace ui {

// A font as the layout names it: face, character height in pixels at 96 DPI, style and text colour.
struct TFontSpec {
    std::wstring Name = L"Tahoma";
    int Height = 11;
    bool Bold = false;
    bool Underline = false;
    TColor Color = clWindowText;

    TFontSpec WithName(std::wstring name) const;
    TFontSpec WithHeight(int height) const;
    TFontSpec WithBold(bool bold = true) const;
    TFontSpec WithUnderline(bool underline = true) const;
    TFontSpec WithColor(TColor color) const;
};

// Owns the GDI fonts of one window tree; a font is made once per description and DPI.
class TFontCache {
public:
    // The font for the description at the DPI; valid until Clear or the cache's end.
    HFONT Get(const TFontSpec& spec, UINT dpi);
    // Drops every font made for another DPI (after the windows moved to the fonts of the new one).
    void KeepOnly(UINT dpi);

private:
    using Key = std::tuple<std::wstring, int, bool, bool, UINT>;
    std::map<Key, unique_hfont> FFonts;
};

}  // namespace ui
