// Writing an XmlDocument back to text.
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

namespace {

void Escape(std::wstring& out, std::wstring_view text, bool attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>':
                // Only "]]>" must be escaped in text; elsewhere '>' is written as it was read.
                if (!attribute && i >= 2 && text[i - 1] == L']' && text[i - 2] == L']') out += L"&gt;";
                else out += c;
                break;
            case L'"':
                if (attribute) out += L"&quot;";
                else out += c;
                break;
            // Breaks and tabs inside attribute values would be normalised to blanks by the next reader.
            case L'\n': out += attribute ? L"&#10;" : L"\n"; break;
            case L'\r': out += L"&#13;"; break;
            case L'\t': out += attribute ? L"&#9;" : L"\t"; break;
            default: out += c;
        }
    }
}

void WriteAttributes(std::wstring& out, const std::vector<XmlAttribute>& attributes) {
    for (const auto& a : attributes) {
        out += L' ';
        out += a.Name();
        out += L"=\"";
        Escape(out, a.Value, true);
        out += L'"';
    }
}

// Writes a leaf node, or the start of an element's start tag (name and attributes).
void Write(std::wstring& out, const XmlNode& node) {
    switch (node.Type()) {
        case XmlNodeKind::Element:
            out += L'<';
            out += node.Name();
            WriteAttributes(out, node.Attributes());  // the caller closes the tag
            return;
        case XmlNodeKind::Text: Escape(out, node.Value(), false); return;
        case XmlNodeKind::Whitespace: out += node.Value(); return;
        case XmlNodeKind::CData: out += L"<![CDATA[" + node.Value() + L"]]>"; return;
        case XmlNodeKind::Comment: out += L"<!--" + node.Value() + L"-->"; return;
        case XmlNodeKind::ProcessingInstruction:
            out += L"<?" + node.Name() + (node.Value().empty() ? L"" : L" " + node.Value()) + L"?>";
            return;
        case XmlNodeKind::XmlDeclaration:
            out += L"<?xml";
            WriteAttributes(out, node.Attributes());
            out += L"?>";
            return;
    }
}

}  // namespace

std::string XmlDocument::SaveToBytes() const {
    std::wstring text;
    // Iterative walk: elements open on the way down and close on the way up.
    struct Frame {
        const XmlNode* node;
        size_t next;
    };
    std::vector<Frame> stack;
    for (const auto& top : FDocument.Children()) {
        if (!top->IsElement()) {
            Write(text, *top);
            continue;
        }
        stack.push_back({top.get(), 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == 0) {
                Write(text, *f.node);  // start tag without its closing bracket
                if (f.node->Children().empty() && f.node->FWrittenEmpty) {
                    text += L"/>";
                    stack.pop_back();
                    continue;
                }
                text += L'>';
            }
            if (f.next < f.node->Children().size()) {
                const XmlNode& child = *f.node->Children()[f.next++];
                if (child.IsElement())
                    stack.push_back({&child, 0});
                else
                    Write(text, child);
                continue;
            }
            text += L"</" + f.node->Name() + L">";
            stack.pop_back();
        }
    }
    if (FCrLf) text = Text::ReplaceAll(text, L"\n", L"\r\n");

    switch (FEncoding) {
        case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + Text::ToUtf8(text);
        case Encoding::Utf16Bom: return "\xFF\xFE" + Text::ToUtf16Bytes(text, false);
        default: return Text::ToUtf8(text);
    }
}
