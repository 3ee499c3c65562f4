// Writing an XmlDocument back to bytes: the bytes as read, with the texts elements were given since.
#include <windows.h>

#include "platform/XmlDocument.h"
#include "rtl/Text.h"

bool XmlDocument::EscapeText(std::wstring_view text, unsigned codePage, std::wstring& out, wchar_t& refused) {
    const bool unicode = codePage == CP_UTF8 || codePage == 1200 || codePage == 1201;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
            case L'&': out += L"&amp;"; continue;
            case L'<': out += L"&lt;"; continue;
            case L'>': out += L"&gt;"; continue;
            case L'\r': out += L"&#13;"; continue;  // a literal CR would be read back as a line feed
            default: break;
        }
        if (c < 0x20 && c != L'\t' && c != L'\n') {
            refused = c;
            return false;
        }
        // A character the file's code page lacks is written as a character reference.
        if (!unicode && !Text::TryToCodePageExact(std::wstring_view(&c, 1), codePage)) {
            unsigned code = c;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) code = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            out += Text::Format(L"&#%u;", code);
            continue;
        }
        out += c;
    }
    return true;
}

std::string XmlDocument::Encode(std::wstring_view text, unsigned codePage) {
    if (codePage == 1200 || codePage == 1201) return Text::ToUtf16Bytes(text, codePage == 1201);
    if (codePage == CP_UTF8 || codePage == 0) return Text::ToUtf8(text);
    return Text::ToCodePage(text, codePage);
}

std::string XmlDocument::SaveToBytes() const {
    if (FTexts.empty()) return FBytes;
    const unsigned codePage = FCodePage ? FCodePage : CP_UTF8;
    const size_t width = UnitWidth();
    std::string out(FBytes.substr(0, FLayout.BomLength));
    size_t from = 0;  // the next unit written as read
    auto copy = [&](size_t to) {
        out.append(FBytes, FLayout.BomLength + from * width, (to - from) * width);
        from = to;
    };
    for (const XmlNode* element : Elements()) {
        if (!(element->FFlags & XmlNode::kHasText)) continue;
        std::wstring text;
        wchar_t refused = 0;
        if (!EscapeText(FTexts.at(IndexOf(*element)), codePage, text, refused))
            RAISE(EXmlError, Text::Format(L"\"%ls\": the character U+%04X cannot be written in an XML file", FFileName.c_str(),
                                         static_cast<unsigned>(refused)));
        if (element->IsEmptyTag()) {
            // <X/> or <X a="1" /> becomes <X>text</X>, the blanks before the slash kept.
            copy(element->FContent - 2);
            out += Encode(L">" + text + L"</" + element->Name() + L">", codePage);
            from = element->FContent;
        } else {
            copy(element->FContent);
            out += Encode(text, codePage);
            from = element->FEnd;
        }
    }
    copy(Length());
    out.append(FBytes, FLayout.BomLength + Length() * width);  // an odd last byte of UTF-16
    return out;
}
