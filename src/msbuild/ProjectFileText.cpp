#include "msbuild/ProjectFileText.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "rtl/Text.h"

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsNameEnd(wchar_t c) { return IsBlank(c) || c == L'/' || c == L'>'; }

// The code page of an encoding name of an XML declaration; 0 when this editor does not know it.
unsigned CodePageOf(std::wstring name) {
    name = Text::LowerCaseAscii(name);
    if (name == L"utf-8" || name == L"utf8") return CP_UTF8;
    if (name == L"utf-16" || name == L"utf-16le" || name == L"unicode") return 1200;
    if (name == L"utf-16be") return 1201;
    if (name == L"us-ascii" || name == L"ascii") return 20127;
    if (name == L"iso-8859-1" || name == L"latin1" || name == L"latin-1") return 28591;
    int number = 0;
    if (Text::StartsWith(name, L"windows-") && Text::TryStrToInt(name.substr(8), number)) return static_cast<unsigned>(number);
    if (Text::StartsWith(name, L"iso-8859-") && Text::TryStrToInt(name.substr(9), number)) return 28590u + number;
    if (Text::StartsWith(name, L"cp") && Text::TryStrToInt(name.substr(2), number)) return static_cast<unsigned>(number);
    return 0;
}

bool IsUnicode(unsigned codePage) { return codePage == CP_UTF8 || codePage == 1200 || codePage == 1201; }

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const XmlNode* Declaration(const XmlDocument& doc) {
    for (const auto& top : doc.Document().Children())
        if (top->Type() == XmlNodeKind::XmlDeclaration) return top.get();
    return nullptr;
}
}  // namespace

TProjectFileText::TProjectFileText(std::string_view bytes, std::wstring sourceName) : FSourceName(std::move(sourceName)) {
    Load(bytes, nullptr);
}

std::unique_ptr<TProjectFileText> TProjectFileText::TakeOver(std::string&& bytes, std::wstring sourceName) {
    std::unique_ptr<TProjectFileText> text(new TProjectFileText(std::move(sourceName)));
    text->Load(bytes, &bytes);
    return text;
}

void TProjectFileText::Load(std::string_view bytes, std::string* adoptable) {
    FDocument = XmlDocument::LoadFromBytes(bytes, FSourceName);

    const std::string_view v(bytes);
    size_t bomLength = 0;
    if (v.substr(0, 3) == "\xEF\xBB\xBF") {
        bomLength = 3;
        FCodePage = CP_UTF8;
    } else if (v.substr(0, 2) == "\xFF\xFE") {
        bomLength = 2;
        FCodePage = 1200;
    } else if (v.substr(0, 2) == "\xFE\xFF") {
        bomLength = 2;
        FCodePage = 1201;
    } else if (v.size() >= 2 && v[0] == '<' && v[1] == '\0') {
        FCodePage = 1200;
    } else if (v.size() >= 2 && v[0] == '\0' && v[1] == '<') {
        FCodePage = 1201;
    } else if (const XmlNode* declaration = Declaration(*FDocument); declaration && declaration->HasAttribute(L"encoding")) {
        const std::wstring name = declaration->Attribute(L"encoding");
        FCodePage = CodePageOf(name);
        if (FCodePage == 0 || FCodePage == 1200 || FCodePage == 1201)
            Fail(L"its encoding \"" + name + L"\" cannot be edited");
    }
    FBom = v.substr(0, bomLength);

    // Decoded a piece at a time, so that the text is never held twice. A UTF-8 piece ends before a lead byte, so
    // no character is cut; any other code page is decoded in one piece.
    const std::string_view body = v.substr(bomLength);
    if (adoptable && FCodePage == CP_UTF8 && IsAscii(body)) {
        // ASCII is its own UTF-8 and its own Latin-1: the bytes after the mark are the text, and encode back to
        // themselves.
        adoptable->erase(0, bomLength);
        FText = TCompactText::AdoptLatin1(std::move(*adoptable));
        CountLines();
        return;
    }
    FText.reserve(FCodePage == 1200 || FCodePage == 1201 ? body.size() / 2 : body.size());
    for (size_t at = 0; at < body.size();) {
        size_t n = body.size() - at;
        if (FCodePage == 1200 || FCodePage == 1201) {
            n = std::min<size_t>(n, 32768);
            FText.Append(Text::FromUtf16Bytes(body.substr(at, n), FCodePage == 1201));
        } else {
            if (FCodePage == CP_UTF8 && n > 32768) {
                n = 32768;
                while (n > 1 && (static_cast<unsigned char>(body[at + n]) & 0xC0) == 0x80) --n;
            }
            if (FCodePage == CP_UTF8 && IsAscii(body.substr(at, n)))
                FText.AppendLatin1(body.substr(at, n));  // ASCII is its own UTF-8
            else
                FText.Append(Text::FromCodePage(body.substr(at, n), FCodePage));
        }
        at += n;
    }
    // Edits and saves encode the text again, which gives the file's own bytes only when the text decodes without
    // loss (no invalid sequences, no odd last byte). Compared piece by piece, so no second copy of the file is made.
    size_t compared = 0;
    bool same = true;
    ForEachEncodedPieceOfText(0, FText.size(), [&](std::string_view piece) {
        same = same && body.substr(compared, piece.size()) == piece;
        compared += piece.size();
    });
    if (!same || compared != body.size()) Fail(L"its bytes are not valid in its encoding");
    CountLines();
}

void TProjectFileText::CountLines() {
    // Lines as the parser counts them: CR LF, CR and LF each end one.
    FLineStarts.push_back(0);
    for (size_t i = 0; i < FText.size(); ++i) {
        if (FText[i] == L'\r' && i + 1 < FText.size() && FText[i + 1] == L'\n') ++i;
        if (FText[i] == L'\r' || FText[i] == L'\n') FLineStarts.push_back(i + 1);
    }
}

void TProjectFileText::Fail(const std::wstring& what) const {
    RAISE(EXmlError, L"\"" + FSourceName + L"\" cannot be changed: " + what);
}

size_t TProjectFileText::Index(const XmlSourcePosition& position) const {
    if (position.Line == 0 || position.Line > FLineStarts.size()) Fail(L"the parser gave no usable position");
    return std::min(FText.size(), FLineStarts[position.Line - 1] + (position.Column ? position.Column - 1 : 0));
}

// Positions are the parser's: a start tag is placed at its name, an end tag at the name after "</". Some parsers
// (Wine's) count a character or entity reference earlier on the line as fewer characters than it has, so a tag is
// looked for on the reported line, at or after the reported place, and checked before anything is changed.
TProjectFileText::Tag TProjectFileText::StartTag(const XmlNode& element) const {
    const std::wstring& name = element.Name();
    const unsigned line = element.StartPosition().Line;
    const size_t at = Index(element.StartPosition());
    const size_t lineStart = FLineStarts[line - 1];
    const size_t lineEnd = line < FLineStarts.size() ? FLineStarts[line] : FText.size();
    auto opensHere = [&](size_t lt) {
        return FText[lt] == L'<' && FText.HasAt(lt + 1, name) && lt + 1 + name.size() < FText.size() &&
               IsNameEnd(FText[lt + 1 + name.size()]);
    };

    // The elements of this name that start on this line, as the tree has them, and their start tags in the text:
    // when the counts agree, the element's rank among them decides.
    std::vector<size_t> candidates;
    for (size_t i = lineStart; i < lineEnd; ++i)
        if (opensHere(i)) candidates.push_back(i);
    size_t rank = 0, count = 0;
    bool seen = false;
    std::vector<const XmlNode*> pending{&FDocument->Document()};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if (node->IsElement() && node->Name() == name && node->StartPosition().Line == line) {
            if (node == &element) seen = true;
            if (!seen) ++rank;
            ++count;
        }
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) pending.push_back(it->get());
    }
    size_t open = std::wstring::npos;
    if (seen && count == candidates.size()) {
        open = candidates[rank];
    } else {
        for (size_t c : candidates)
            if (c + 1 >= at) {
                open = c;
                break;
            }
    }
    if (open == std::wstring::npos) Fail(L"the start tag of <" + name + L"> was not found where the parser placed it");

    // The start tag ends at the first '>' outside its quoted attribute values.
    wchar_t quote = 0;
    for (size_t i = open + 1 + name.size(); i < FText.size(); ++i) {
        const wchar_t c = FText[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            return Tag{open, i, FText[i - 1] == L'/'};
        }
    }
    Fail(L"the start tag of <" + name + L"> is not closed");
}

size_t TProjectFileText::EndTagOpen(const XmlNode& element, const Tag& start) const {
    const std::wstring& name = element.Name();
    auto closesHere = [&](size_t lt) {
        return FText.HasAt(lt, L"</") && FText.HasAt(lt + 2, name) &&
               lt + 2 + name.size() < FText.size() && IsNameEnd(FText[lt + 2 + name.size()]);
    };
    // Text and whitespace cannot hold a '<': the first one after the start tag opens the end tag.
    bool plain = true;
    for (const auto& child : element.Children())
        plain = plain && (child->Type() == XmlNodeKind::Text || child->Type() == XmlNodeKind::Whitespace);
    if (plain) {
        const size_t lt = FText.find(L'<', start.Close + 1);
        if (lt != std::wstring::npos && closesHere(lt)) return lt;
    }
    // Otherwise (also for an element whose mixed content an edit has replaced) the parser's end position.
    if (element.EndPosition().Line != 0) {
        const size_t at = Index(element.EndPosition());
        const size_t from = std::max(start.Close + 1, at >= 2 ? at - 2 : 0);
        for (size_t lt = FText.find(L"</", from); lt != std::wstring::npos; lt = FText.find(L"</", lt + 1))
            if (closesHere(lt)) return lt;
    }
    Fail(L"the end tag of <" + name + L"> was not found where the parser placed it");
}

size_t TProjectFileText::ElementEnd(const XmlNode& element) const {
    const Tag start = StartTag(element);
    if (start.Empty) return start.Close + 1;
    const size_t gt = FText.find(L'>', EndTagOpen(element, start));
    if (gt == std::wstring::npos) Fail(L"the end tag of <" + element.Name() + L"> is not closed");
    return gt + 1;
}

// The text between two places as the parser reads it: references resolved, line ends made line feeds.
std::wstring TProjectFileText::ReadText(size_t from, size_t to) const {
    std::wstring out;
    for (size_t i = from; i < to; ++i) {
        const wchar_t c = FText[i];
        if (c == L'\r') {
            out += L'\n';
            if (i + 1 < to && FText[i + 1] == L'\n') ++i;
            continue;
        }
        if (c != L'&') {
            out += c;
            continue;
        }
        const size_t semicolon = FText.find(L';', i);
        if (semicolon == std::wstring::npos || semicolon >= to) return {};
        const std::wstring ref = FText.substr(i + 1, semicolon - i - 1);
        i = semicolon;
        if (ref == L"amp") out += L'&';
        else if (ref == L"lt") out += L'<';
        else if (ref == L"gt") out += L'>';
        else if (ref == L"quot") out += L'"';
        else if (ref == L"apos") out += L'\'';
        else if (ref.size() > 1 && ref[0] == L'#') {
            const bool hex = ref[1] == L'x';
            const unsigned long code = std::wcstoul(ref.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code >= 0x10000) {
                out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                out += static_cast<wchar_t>(code);
            }
        } else {
            return {};
        }
    }
    return out;
}

std::wstring TProjectFileText::Escape(std::wstring_view text) const {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
            case L'&': out += L"&amp;"; continue;
            case L'<': out += L"&lt;"; continue;
            case L'>': out += L"&gt;"; continue;
            case L'\r': out += L"&#13;"; continue;  // a literal CR would be read back as a line feed
            default: break;
        }
        if (c < 0x20 && c != L'\t' && c != L'\n')
            Fail(Text::Format(L"the character U+%04X cannot be written in an XML file", static_cast<unsigned>(c)));
        if (!IsUnicode(FCodePage)) {
            // A character the file's code page lacks is written as a character reference.
            if (!Text::TryToCodePageExact(std::wstring_view(&c, 1), FCodePage)) {
                unsigned code = c;
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) code = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
                out += Text::Format(L"&#%u;", code);
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::wstring TProjectFileText::LineBreak() const {
    if (FText.find(L"\r\n") != std::wstring::npos) return L"\r\n";
    if (FText.find(L'\n') == std::wstring::npos && FText.find(L'\r') != std::wstring::npos) return L"\r";
    return L"\n";
}

// The blanks between the line break before position open and open.
std::wstring TProjectFileText::IndentBefore(size_t open) const {
    size_t b = open;
    while (b > 0 && (FText[b - 1] == L' ' || FText[b - 1] == L'\t')) --b;
    return FText.substr(b, open - b);
}

void TProjectFileText::AddEdit(size_t start, size_t end, std::wstring text) {
    for (const Edit& e : FEdits)
        if (start < e.End && e.Start < end) Fail(L"two changes overlap");
    FEdits.push_back(Edit{start, end, std::move(text)});
}

void TProjectFileText::SetElementText(const XmlNode& element, std::wstring_view text) {
    const Tag start = StartTag(element);
    size_t from, to;
    std::wstring replacement;
    if (start.Empty) {
        // <X/> or <X a="1" /> becomes <X>text</X>, the blanks before the slash kept.
        from = start.Close - 1;
        to = start.Close + 1;
        replacement = L">" + Escape(text) + L"</" + element.Name() + L">";
    } else {
        from = start.Close + 1;
        to = EndTagOpen(element, start);
        replacement = Escape(text);
    }
    // An earlier text edit of the same element is replaced; its span was checked when it was made.
    const auto earlier = std::find_if(FEdits.begin(), FEdits.end(), [&](const Edit& e) { return e.Start == from && e.End == to; });
    if (earlier != FEdits.end()) {
        FEdits.erase(earlier);
    } else if (!start.Empty) {
        // A span of plain text must read as the text the parser gave the element; anything else means it was
        // placed wrongly.
        bool plain = true;
        for (const auto& child : element.Children())
            plain = plain && (child->Type() == XmlNodeKind::Text || child->Type() == XmlNodeKind::Whitespace);
        if (plain && ReadText(from, to) != element.Text())
            Fail(L"the text of <" + element.Name() + L"> was not found where the parser placed it");
    }
    AddEdit(from, to, std::move(replacement));
    // The element is one of this text's own document, which follows the edit.
    const_cast<XmlNode&>(element).SetText(std::wstring(text));
}

void TProjectFileText::AppendElement(const XmlNode& parent, std::wstring_view name, std::wstring_view text) {
    const size_t colon = parent.Name().find(L':');
    const std::wstring qualified = (colon == std::wstring::npos ? L"" : parent.Name().substr(0, colon + 1)) + std::wstring(name);
    const std::wstring element = L"<" + qualified + L">" + Escape(text) + L"</" + qualified + L">";

    const XmlNode* last = nullptr;
    for (const auto& child : parent.Children())
        if (child->IsElement()) last = child.get();
    if (last) {
        // After the last child element, preceded by the same line break and indentation as that element.
        const size_t open = StartTag(*last).Open;
        size_t b = open;
        while (b > 0 && IsBlank(FText[b - 1])) --b;
        const size_t at = ElementEnd(*last);
        AddEdit(at, at, FText.substr(b, open - b) + element);
        return;
    }

    const Tag start = StartTag(parent);
    const std::wstring own = IndentBefore(start.Open);
    const std::wstring child = LineBreak() + own + L"  " + element + LineBreak() + own;
    if (start.Empty) {
        AddEdit(start.Close - 1, start.Close + 1, L">" + child + L"</" + parent.Name() + L">");
        return;
    }
    const size_t end = EndTagOpen(parent, start);
    bool blank = true;
    for (size_t i = start.Close + 1; i < end; ++i) blank = blank && IsBlank(FText[i]);
    if (blank)
        AddEdit(start.Close + 1, end, child);
    else
        AddEdit(end, end, element);
}

std::optional<size_t> TProjectFileText::DeclarationEnd() const {
    if (!Declaration(*FDocument)) return std::nullopt;
    if (!IsUnicode(FCodePage)) return std::nullopt;  // readers need it to know the encoding
    if (!FText.HasAt(0, L"<?xml")) Fail(L"the XML declaration was not found at its start");
    size_t end = FText.find(L"?>");
    if (end == std::wstring::npos) Fail(L"the XML declaration is not closed");
    end += 2;
    if (FText.HasAt(end, L"\r\n"))
        end += 2;
    else if (end < FText.size() && (FText[end] == L'\n' || FText[end] == L'\r'))
        end += 1;
    return end;
}

std::string TProjectFileText::Encode(std::wstring_view text) const {
    if (FCodePage == 1200 || FCodePage == 1201) return Text::ToUtf16Bytes(text, FCodePage == 1201);
    return Text::ToCodePage(text, FCodePage);
}

// Unicode encodings encode each character on its own, so a long text is encoded a piece at a time (a surrogate
// pair kept whole) instead of into one more copy of the file; a code page gets the text in one piece.
template <typename Take>
void TProjectFileText::ForEachEncodedPiece(std::wstring_view text, const Take& take) const {
    const size_t pieceLength = IsUnicode(FCodePage) ? 16384 : text.size();
    while (!text.empty()) {
        size_t n = std::min(pieceLength, text.size());
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        take(std::string_view(Encode(text.substr(0, n))));
        text.remove_prefix(n);
    }
}

// The same for the characters [from, to) of the text.
template <typename Take>
void TProjectFileText::ForEachEncodedPieceOfText(size_t from, size_t to, const Take& take) const {
    const size_t pieceLength = IsUnicode(FCodePage) ? 16384 : to - from;
    std::wstring piece;
    while (from < to) {
        size_t n = std::min(pieceLength, to - from);
        if (from + n < to && FText[from + n - 1] >= 0xD800 && FText[from + n - 1] <= 0xDBFF) --n;
        const std::string_view latin1 = FText.Latin1(from, n);
        if (FCodePage == CP_UTF8 && latin1.size() == n && IsAscii(latin1)) {
            take(latin1);  // ASCII is its own UTF-8
        } else {
            piece.clear();
            FText.AppendTo(piece, from, n);
            take(std::string_view(Encode(piece)));
        }
        from += n;
    }
}

std::string TProjectFileText::Bytes(bool omitDeclaration) const {
    std::string out;
    out.reserve(FBom.size() + FText.size() * (FCodePage == 1200 || FCodePage == 1201 ? 2 : 1));
    WriteBytes([&](std::string_view piece) { out += piece; }, omitDeclaration);
    return out;
}

void TProjectFileText::WriteBytes(const std::function<void(std::string_view)>& write, bool omitDeclaration) const {
    std::vector<Edit> edits = FEdits;
    if (omitDeclaration)
        if (std::optional<size_t> end = DeclarationEnd()) edits.push_back(Edit{0, *end, L""});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });

    // The text between the edits encodes to the original bytes (see FText).
    if (!FBom.empty()) write(FBom);
    size_t from = 0;
    for (const Edit& e : edits) {
        ForEachEncodedPieceOfText(from, e.Start, write);
        ForEachEncodedPiece(e.Text, write);
        from = e.End;
    }
    ForEachEncodedPieceOfText(from, FText.size(), write);
}
