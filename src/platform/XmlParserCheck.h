// The system's XmlLite parser as the judge of whether a document is well-formed: it reads the whole document and
// nothing it reads is kept. Run on Wine it is given the document in the form Wine's parser reads correctly (see
// XmlAsciiInput.h), and positions it reports are mapped back to the document's own lines and columns.
#pragma once
#include <string>
#include <string_view>

#include "platform/XmlStructure.h"

namespace XmlParserCheck {

// Throws EXmlError ("<sourceName>" is not well-formed XML: <reason> at line L, column C (error 0x...)) when
// the parser refuses bytes (a whole document whose outline XmlStructure::Check found sound), and when the parser
// cannot be used.
void Run(std::string_view bytes, const XmlStructure::Layout& layout, const std::wstring& sourceName);

}  // namespace XmlParserCheck
