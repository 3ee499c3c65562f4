#include "msbuild/ProjectFileText.h"

#include <windows.h>

#include <algorithm>

#include "rtl/Text.h"

namespace {
bool IsUnicode(unsigned codePage) { return codePage == CP_UTF8 || codePage == 1200 || codePage == 1201; }

// Whether bytes are UTF-8 as its definition has it: no overlong forms, no surrogates, nothing beyond U+10FFFF,
// no sequence cut short. Anything else would be read as U+FFFD and written back as such.
bool IsStrictUtf8(std::string_view bytes) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned lead = b(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else return false;
        if (i + length > bytes.size() || b(i + 1) < low || b(i + 1) > high) return false;
        for (size_t k = 2; k < length; ++k)
            if ((b(i + k) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Whether bytes in a code page come back the same when decoded and encoded again. Checked a piece at a time,
// each ending after a byte below 0x40, which no code page uses within a character of several bytes.
bool RoundTrips(std::string_view bytes, unsigned codePage) {
    for (size_t at = 0; at < bytes.size();) {
        size_t n = std::min<size_t>(bytes.size() - at, 32768);
        while (at + n < bytes.size() && static_cast<unsigned char>(bytes[at + n - 1]) >= 0x40) ++n;
        const std::string_view piece = bytes.substr(at, n);
        if (Text::ToCodePage(Text::FromCodePage(piece, codePage), codePage) != piece) return false;
        at += n;
    }
    return true;
}
}  // namespace

TProjectFileText::TProjectFileText(std::string_view bytes, std::wstring sourceName) : FSourceName(std::move(sourceName)) {
    FDocument = XmlDocument::LoadFromBytes(bytes, FSourceName);
    CheckEditable();
}

std::unique_ptr<TProjectFileText> TProjectFileText::TakeOver(std::string&& bytes, std::wstring sourceName) {
    std::unique_ptr<TProjectFileText> text(new TProjectFileText(std::move(sourceName)));
    text->FDocument = XmlDocument::TakeOver(std::move(bytes), text->FSourceName);
    try {
        text->CheckEditable();
    } catch (...) {
        bytes = text->FDocument->ReleaseBytes();
        throw;
    }
    return text;
}

void TProjectFileText::CheckEditable() const {
    const unsigned codePage = FDocument->CodePage();
    if (codePage == 0) Fail(L"its encoding \"" + FDocument->DeclaredEncoding() + L"\" cannot be edited");
    const std::string_view body = FDocument->Bytes().substr(FDocument->BomLength());
    const bool valid = FDocument->UnitWidth() == 2 ? body.size() % 2 == 0  // single surrogates the outline refuses
                       : codePage == CP_UTF8       ? IsStrictUtf8(body)
                                                   : RoundTrips(body, codePage);
    if (!valid) Fail(L"its bytes are not valid in its encoding");
}

void TProjectFileText::Fail(const std::wstring& what) const {
    RAISE(EXmlError, L"\"" + FSourceName + L"\" cannot be changed: " + what);
}

std::wstring TProjectFileText::Escape(std::wstring_view text) const {
    std::wstring out;
    wchar_t refused = 0;
    if (!XmlDocument::EscapeText(text, FDocument->CodePage(), out, refused))
        Fail(Text::Format(L"the character U+%04X cannot be written in an XML file", static_cast<unsigned>(refused)));
    return out;
}

bool TProjectFileText::IsBlankAt(size_t i) const {
    const unsigned c = FDocument->UnitAt(i);
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::wstring TProjectFileText::LineBreak() const {
    bool feed = false, carriageReturn = false;
    for (size_t i = 0; i < FDocument->Length(); ++i) {
        const unsigned c = FDocument->UnitAt(i);
        if (c == '\r' && i + 1 < FDocument->Length() && FDocument->UnitAt(i + 1) == '\n') return L"\r\n";
        feed = feed || c == '\n';
        carriageReturn = carriageReturn || c == '\r';
    }
    return !feed && carriageReturn ? L"\r" : L"\n";
}

// The blanks between the line break before place open and open.
std::wstring TProjectFileText::IndentBefore(size_t open) const {
    size_t b = open;
    while (b > 0 && (FDocument->UnitAt(b - 1) == ' ' || FDocument->UnitAt(b - 1) == '\t')) --b;
    return FDocument->Characters(b, open);
}

void TProjectFileText::AddEdit(size_t start, size_t end, std::wstring text) {
    for (const Edit& e : FEdits)
        if (start < e.End && e.Start < end) Fail(L"two changes overlap");
    FEdits.push_back(Edit{start, end, std::move(text)});
}

void TProjectFileText::SetElementText(const XmlNode& element, std::wstring_view text) {
    size_t from, to;
    std::wstring replacement;
    if (element.IsEmptyTag()) {
        // <X/> or <X a="1" /> becomes <X>text</X>, the blanks before the slash kept.
        from = element.StartTagEnd() - 2;
        to = element.StartTagEnd();
        replacement = L">" + Escape(text) + L"</" + element.Name() + L">";
    } else {
        from = element.StartTagEnd();
        to = element.EndTagBegin();
        replacement = Escape(text);
    }
    // An earlier text edit of the same element is replaced.
    const auto earlier = std::find_if(FEdits.begin(), FEdits.end(), [&](const Edit& e) { return e.Start == from && e.End == to; });
    if (earlier != FEdits.end()) FEdits.erase(earlier);
    AddEdit(from, to, std::move(replacement));
    // The element is one of this text's own document, which follows the edit.
    const_cast<XmlNode&>(element).SetText(std::wstring(text));
}

void TProjectFileText::AppendElement(const XmlNode& parent, std::wstring_view name, std::wstring_view text) {
    const size_t colon = parent.Name().find(L':');
    const std::wstring qualified = (colon == std::wstring::npos ? L"" : parent.Name().substr(0, colon + 1)) + std::wstring(name);
    const std::wstring element = L"<" + qualified + L">" + Escape(text) + L"</" + qualified + L">";

    const std::vector<XmlNode*> children = parent.ChildElements();
    if (!children.empty()) {
        // After the last child element, preceded by the same line break and indentation as that element.
        const XmlNode& last = *children.back();
        const size_t open = last.StartTagBegin();
        size_t b = open;
        while (b > 0 && IsBlankAt(b - 1)) --b;
        const size_t at = last.EndTagEnd();
        AddEdit(at, at, FDocument->Characters(b, open) + element);
        return;
    }

    const std::wstring own = IndentBefore(parent.StartTagBegin());
    const std::wstring child = LineBreak() + own + L"  " + element + LineBreak() + own;
    if (parent.IsEmptyTag()) {
        AddEdit(parent.StartTagEnd() - 2, parent.StartTagEnd(), L">" + child + L"</" + parent.Name() + L">");
        return;
    }
    const size_t end = parent.EndTagBegin();
    bool blank = true;
    for (size_t i = parent.StartTagEnd(); i < end && blank; ++i) blank = IsBlankAt(i);
    if (blank)
        AddEdit(parent.StartTagEnd(), end, child);
    else
        AddEdit(end, end, element);
}

std::optional<size_t> TProjectFileText::DeclarationEnd() const {
    size_t end = FDocument->DeclarationEnd();
    if (end == 0) return std::nullopt;
    if (!IsUnicode(FDocument->CodePage())) return std::nullopt;  // readers need it to know the encoding
    const size_t length = FDocument->Length();
    if (end + 1 < length && FDocument->UnitAt(end) == '\r' && FDocument->UnitAt(end + 1) == '\n')
        end += 2;
    else if (end < length && (FDocument->UnitAt(end) == '\n' || FDocument->UnitAt(end) == '\r'))
        end += 1;
    return end;
}

std::string TProjectFileText::Bytes(bool omitDeclaration) const {
    std::string out;
    out.reserve(FDocument->Bytes().size());
    WriteBytes([&](std::string_view piece) { out += piece; }, omitDeclaration);
    return out;
}

void TProjectFileText::WriteBytes(const std::function<void(std::string_view)>& write, bool omitDeclaration) const {
    std::vector<Edit> edits = FEdits;
    if (omitDeclaration)
        if (std::optional<size_t> end = DeclarationEnd()) edits.push_back(Edit{0, *end, L""});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });

    // Between the edits the bytes go out as they were read.
    const std::string_view bytes = FDocument->Bytes();
    const size_t bom = FDocument->BomLength(), width = FDocument->UnitWidth();
    const auto copy = [&](size_t from, size_t to) {
        if (to > from) write(bytes.substr(bom + from * width, (to - from) * width));
    };
    if (bom) write(bytes.substr(0, bom));
    size_t from = 0;
    for (const Edit& e : edits) {
        copy(from, e.Start);
        if (!e.Text.empty()) write(XmlDocument::Encode(e.Text, FDocument->CodePage()));
        from = e.End;
    }
    copy(from, FDocument->Length());
    if (bytes.size() > bom + FDocument->Length() * width) write(bytes.substr(bom + FDocument->Length() * width));
}
