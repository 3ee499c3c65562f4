/*
 * Makes changed copies of font descriptions and caches the GDI fonts built from them. The cache
 * owns the handles that Get returns, so callers must not delete them, and KeepOnly ends the life
 * of those made for other DPIs.
 */
#include "ui/Font.h"

#include "platform/Win32Error.h"
#include "ui/Geometry.h"

namespace ui {

TFontSpec TFontSpec::WithName(std::wstring name) const {
    TFontSpec f = *this;
    f.Name = std::move(name);
    return f;
}
TFontSpec TFontSpec::WithHeight(int height) const {
    TFontSpec f = *this;
    f.Height = height;
    return f;
}
TFontSpec TFontSpec::WithBold(bool bold) const {
    TFontSpec f = *this;
    f.Bold = bold;
    return f;
}
TFontSpec TFontSpec::WithUnderline(bool underline) const {
    TFontSpec f = *this;
    f.Underline = underline;
    return f;
}
TFontSpec TFontSpec::WithColor(TColor color) const {
    TFontSpec f = *this;
    f.Color = color;
    return f;
}

HFONT TFontCache::Get(const TFontSpec& spec, UINT dpi) {
    // Colour is left out: a GDI font has none, so descriptions that differ only in colour share
    // one handle.
    Key key{spec.Name, spec.Height, spec.Bold, spec.Underline, dpi};
    auto it = FFonts.find(key);
    if (it != FFonts.end()) return it->second.get();
    LOGFONTW lf{};
    // A negative height asks for the character height (without internal leading), as the layout gives it.
    lf.lfHeight = -ScaleToDpi(spec.Height, dpi);
    lf.lfWeight = spec.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = spec.Underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // Cuts the face name to 31 characters plus the terminating null, the room LOGFONTW has.
    lstrcpynW(lf.lfFaceName, spec.Name.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    THROW_LAST_ERROR_IF(!font, "CreateFontIndirectW", spec.Name);
    FFonts.emplace(key, unique_hfont(font));
    return font;
}

void TFontCache::KeepOnly(UINT dpi) {
    for (auto it = FFonts.begin(); it != FFonts.end();) {
        // Element 4 of the key is the DPI. Erasing deletes the font and returns the next entry, so
        // the loop steps on only past a kept one.
        if (std::get<4>(it->first) != dpi)
            it = FFonts.erase(it);
        else
            ++it;
    }
}

}  // namespace ui
