// Property references and escapes in MSBuild texts, and the condition language of MSBuild.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace MsBuild {

// Finds a property's (escaped) value by name, letter case ignored; null when the property is undefined.
using PropertyLookup = std::function<const std::wstring*(std::wstring_view name)>;

// Replaces each $(Name) by the property's value (empty when undefined). References that are not a plain name
// (property functions such as $([System.IO.Path]::Combine(...)) or $(Name.Trim()), registry lookups) stay as
// they are written, and so do item lists @(...) and metadata %(...).
std::wstring ExpandProperties(std::wstring_view text, const PropertyLookup& lookup);

// Turns MSBuild's %XX escapes (two hexadecimal digits) into their characters.
std::wstring Unescape(std::wstring_view text);

// Evaluates a Condition attribute: and, or (letter case ignored), !, parentheses, ==, !=, <, >, <=, >=, quoted
// texts, $(Name) references, true/false/on/off/yes/no, numbers (decimal or 0x hexadecimal), Exists('path') and
// HasTrailingSlash('text'). Texts compare with letter case ignored; two numbers compare as numbers. Relative paths
// in Exists() are taken from baseDirectory. An empty condition is true. A condition that is not a valid
// expression throws EMsBuildError; an operand left unexpanded (a property function) counts as false.
bool EvaluateCondition(std::wstring_view condition, const PropertyLookup& lookup, const std::wstring& baseDirectory);

}  // namespace MsBuild
