#include "rtl/Json.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

#include "rtl/Text.h"

namespace {

// The phrases are worded to fit both places in RequireKind's message: "JSON value is a string
// where an array was expected".
const wchar_t* KindName(TJsonValue::TKind kind) {
    switch (kind) {
        case TJsonValue::TKind::jkNull: return L"null";
        case TJsonValue::TKind::jkBool: return L"a true/false value";
        case TJsonValue::TKind::jkNumber: return L"a number";
        case TJsonValue::TKind::jkString: return L"a string";
        case TJsonValue::TKind::jkArray: return L"an array";
        case TJsonValue::TKind::jkObject: return L"an object";
    }
    return L"?";
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The buffer holds the backslash, the u, four digits and the terminating null, seven characters in
// all.
void AppendEscape(std::wstring& out, unsigned code) {
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"\\u%04x", code);
    out += buffer;
}

void WriteString(std::wstring& out, const std::wstring& s) {
    out += L'"';
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        switch (c) {
            case L'"': out += L"\\\""; continue;
            case L'\\': out += L"\\\\"; continue;
            case L'\b': out += L"\\b"; continue;
            case L'\f': out += L"\\f"; continue;
            case L'\n': out += L"\\n"; continue;
            case L'\r': out += L"\\r"; continue;
            case L'\t': out += L"\\t"; continue;
            default: break;
        }
        if (c < 0x20) {
            AppendEscape(out, c);
        } else if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            out += c;
            out += s[++i];
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // Not a pair: UTF-8 cannot carry it, the escape can.
            AppendEscape(out, c);
        } else {
            out += c;
        }
    }
    out += L'"';
}

// Indentation is two blanks per level.
void NewLine(std::wstring& out, int indent) {
    out += L'\n';
    out.append(static_cast<size_t>(indent) * 2, L' ');
}

class TParser {
public:
    explicit TParser(std::wstring text) : FText(std::move(text)) {}

    TJsonValue Document() {
        SkipBlanks();
        TJsonValue value = Value(0);
        SkipBlanks();
        // A text holds exactly one value, so "1 2" fails here at the 2.
        if (FPos != FText.size()) Fail(L"unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::wstring& what) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < FPos && i < FText.size(); ++i) {
            if (FText[i] == L'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        RAISE(EJsonError, L"Invalid JSON at line " + std::to_wstring(line) + L", column " + std::to_wstring(column) +
                         L": " + what);
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    // Returning a null at the end lets callers compare without a bounds check. A null character
    // within the text looks the same, so code that must tell them apart asks AtEnd.
    wchar_t Peek() const { return AtEnd() ? L'\0' : FText[FPos]; }

    void SkipBlanks() {
        while (!AtEnd() && (FText[FPos] == L' ' || FText[FPos] == L'\t' || FText[FPos] == L'\n' || FText[FPos] == L'\r'))
            ++FPos;
    }

    void Expect(wchar_t c) {
        if (Peek() != c) Fail(std::wstring(L"expected '") + c + L"'");
        ++FPos;
    }

    void Literal(const wchar_t* word) {
        // The cursor advances letter by letter, so an error in "trve" is reported at the v.
        // Letters after the word are left for the caller to refuse.
        for (const wchar_t* p = word; *p; ++p, ++FPos)
            if (Peek() != *p) Fail(std::wstring(L"expected ") + word);
    }

    TJsonValue Value(int depth) {
        // Limits the recursion and with it the stack used by nested input. The outermost value has
        // depth 0, so 200 arrays may be nested, but the innermost can hold no element.
        if (depth >= 200) Fail(L"nesting too deep");
        switch (Peek()) {
            case L'{': return ObjectValue(depth);
            case L'[': return ArrayValue(depth);
            case L'"': return TJsonValue(StringValue());
            case L't': Literal(L"true"); return TJsonValue(true);
            case L'f': Literal(L"false"); return TJsonValue(false);
            case L'n': Literal(L"null"); return TJsonValue();
            default:
                if (Peek() == L'-' || (Peek() >= L'0' && Peek() <= L'9')) return NumberValue();
                // Peek gave a null for the end of the text too; this picks the fitting message.
                if (AtEnd()) Fail(L"unexpected end of text");
                Fail(L"unexpected character");
        }
    }

    TJsonValue ObjectValue(int depth) {
        Expect(L'{');
        TJsonValue object = TJsonValue::Object();
        SkipBlanks();
        if (Peek() == L'}') {
            ++FPos;
            return object;
        }
        for (;;) {
            SkipBlanks();
            // After a comma the loop comes back here, so a trailing comma as in {"a":1,} is
            // refused.
            if (Peek() != L'"') Fail(L"expected a member name");
            const size_t namePos = FPos;
            std::wstring name = StringValue();
            // Set would silently replace the earlier member, so duplicates are caught first. The
            // cursor goes back to make the error point at the opening quote of the second name.
            // Find is a linear search, so the cost of an object grows with the square of its
            // member count.
            if (object.Find(name)) {
                FPos = namePos;
                Fail(L"member \"" + name + L"\" given twice");
            }
            SkipBlanks();
            Expect(L':');
            SkipBlanks();
            object.Set(name, Value(depth + 1));
            SkipBlanks();
            if (Peek() == L',') {
                ++FPos;
                continue;
            }
            Expect(L'}');
            return object;
        }
    }

    TJsonValue ArrayValue(int depth) {
        Expect(L'[');
        TJsonValue array = TJsonValue::Array();
        SkipBlanks();
        if (Peek() == L']') {
            ++FPos;
            return array;
        }
        for (;;) {
            SkipBlanks();
            // After a comma a value must follow: in [1,] the closing bracket reaches Value and is
            // refused as an unexpected character.
            array.Add(Value(depth + 1));
            SkipBlanks();
            if (Peek() == L',') {
                ++FPos;
                continue;
            }
            Expect(L']');
            return array;
        }
    }

    unsigned HexDigits() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i, ++FPos) {
            const wchar_t c = Peek();
            // Each digit shifts the earlier ones up by four bits: 00e9 runs through 0, 0, 0xE and
            // ends as 0xE9.
            code <<= 4;
            if (c >= L'0' && c <= L'9') code |= c - L'0';
            else if (c >= L'a' && c <= L'f') code |= c - L'a' + 10;
            else if (c >= L'A' && c <= L'F') code |= c - L'A' + 10;
            else Fail(L"expected four hexadecimal digits");
        }
        return code;
    }

    std::wstring StringValue() {
        Expect(L'"');
        std::wstring s;
        for (;;) {
            // Checked before FText is indexed, since the loop otherwise ends only at a closing
            // quote or an error.
            if (AtEnd()) Fail(L"unterminated string");
            const wchar_t c = FText[FPos];
            if (c == L'"') {
                ++FPos;
                return s;
            }
            if (c < 0x20) Fail(L"control character in a string");
            if (c != L'\\') {
                s += c;
                ++FPos;
                continue;
            }
            ++FPos;
            const wchar_t e = Peek();
            ++FPos;
            switch (e) {
                case L'"': s += L'"'; break;
                case L'\\': s += L'\\'; break;
                case L'/': s += L'/'; break;
                case L'b': s += L'\b'; break;
                case L'f': s += L'\f'; break;
                case L'n': s += L'\n'; break;
                case L'r': s += L'\r'; break;
                case L't': s += L'\t'; break;
                case L'u': s += static_cast<wchar_t>(HexDigits()); break;
                // The cursor is already past the character, so it steps back for the error
                // position. This also covers a text that ends right after the backslash.
                default: --FPos; Fail(L"unknown escape");
            }
        }
    }

    TJsonValue NumberValue() {
        const size_t start = FPos;
        bool whole = true;
        if (Peek() == L'-') ++FPos;
        // Nothing more is read after a leading zero: in 012 the 12 stays behind and the caller
        // rejects it.
        if (Peek() == L'0') {
            ++FPos;
        } else if (Peek() >= L'1' && Peek() <= L'9') {
            while (Peek() >= L'0' && Peek() <= L'9') ++FPos;
        } else {
            Fail(L"expected a digit");
        }
        if (Peek() == L'.') {
            whole = false;
            ++FPos;
            if (!(Peek() >= L'0' && Peek() <= L'9')) Fail(L"expected a digit after the decimal point");
            while (Peek() >= L'0' && Peek() <= L'9') ++FPos;
        }
        if (Peek() == L'e' || Peek() == L'E') {
            // The notation decides, not the value: 1.0 and 1e2 are not whole and AsInt64 refuses
            // them.
            whole = false;
            ++FPos;
            if (Peek() == L'+' || Peek() == L'-') ++FPos;
            if (!(Peek() >= L'0' && Peek() <= L'9')) Fail(L"expected a digit in the exponent");
            while (Peek() >= L'0' && Peek() <= L'9') ++FPos;
        }
        const std::wstring literal = FText.substr(start, FPos - start);
        if (whole) {
            // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would be mistaken for one of its own.
            errno = 0;
            wchar_t* end = nullptr;
            const long long v = std::wcstoll(literal.c_str(), &end, 10);
            // An integer beyond 64 bits, such as 9223372036854775808, falls through and is kept as
            // a double.
            if (errno != ERANGE) return TJsonValue(static_cast<int64_t>(v));
        }
        // A literal too large for a double, such as 1e999, becomes infinite and is refused by the
        // constructor, in an error without line and column.
        return TJsonValue(std::wcstod(literal.c_str(), nullptr));
    }

    std::wstring FText;
    size_t FPos = 0;
};

std::wstring DecodeUtf8Strictly(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    if (bytes.empty()) return {};
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) RAISE(EJsonError, L"Invalid JSON: text too long");
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                           nullptr, 0);
    if (length == 0) RAISE(EJsonError, L"Invalid JSON: the text is not valid UTF-8");
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            length) != length)
        RAISE(EJsonError, L"Invalid JSON: the text is not valid UTF-8");
    return text;
}

}  // namespace

TJsonValue::TJsonValue(bool value) : FKind(TKind::jkBool), FBool(value) {}

// The double is filled in too, so AsDouble works for whole numbers; beyond 2^53 it may be rounded
// while FInteger stays exact.
TJsonValue::TJsonValue(int64_t value)
    : FKind(TKind::jkNumber), FWhole(true), FInteger(value), FDouble(static_cast<double>(value)) {}

TJsonValue::TJsonValue(uint64_t value) : FKind(TKind::jkNumber), FDouble(static_cast<double>(value)) {
    // A value above the int64_t maximum keeps just its double, since FInteger could not hold it.
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        FWhole = true;
        FInteger = static_cast<int64_t>(value);
    }
}

TJsonValue::TJsonValue(double value) : FKind(TKind::jkNumber), FDouble(value) {
    if (!std::isfinite(value)) RAISE(EJsonError, L"JSON has no value for an infinite or undefined number");
}

TJsonValue::TJsonValue(std::wstring value) : FKind(TKind::jkString), FString(std::move(value)) {}

TJsonValue TJsonValue::Array() {
    TJsonValue v;
    v.FKind = TKind::jkArray;
    return v;
}

TJsonValue TJsonValue::Object() {
    TJsonValue v;
    v.FKind = TKind::jkObject;
    return v;
}

void TJsonValue::RequireKind(TKind kind, const wchar_t* what) const {
    if (FKind != kind)
        RAISE(EJsonError, std::wstring(L"JSON value is ") + KindName(FKind) + L" where " + what + L" was expected");
}

bool TJsonValue::AsBool() const {
    RequireKind(TKind::jkBool, KindName(TKind::jkBool));
    return FBool;
}

int64_t TJsonValue::AsInt64() const {
    RequireKind(TKind::jkNumber, L"a whole number");
    if (!FWhole) RAISE(EJsonError, L"JSON number is not a whole number in range");
    return FInteger;
}

double TJsonValue::AsDouble() const {
    RequireKind(TKind::jkNumber, KindName(TKind::jkNumber));
    return FDouble;
}

const std::wstring& TJsonValue::AsString() const {
    RequireKind(TKind::jkString, KindName(TKind::jkString));
    return FString;
}

const std::vector<TJsonValue>& TJsonValue::Items() const {
    RequireKind(TKind::jkArray, KindName(TKind::jkArray));
    return FItems;
}

const std::vector<TJsonValue::TMember>& TJsonValue::Members() const {
    RequireKind(TKind::jkObject, KindName(TKind::jkObject));
    return FMembers;
}

// The reference points into the item vector, and a later Add to the same array may invalidate it.
TJsonValue& TJsonValue::Add(TJsonValue item) {
    RequireKind(TKind::jkArray, KindName(TKind::jkArray));
    FItems.push_back(std::move(item));
    return FItems.back();
}

// A known name gets the new value in its old position; a new one goes to the end, so members are
// written in the order they were first set. Adding a member may invalidate references returned
// earlier.
TJsonValue& TJsonValue::Set(const std::wstring& name, TJsonValue value) {
    RequireKind(TKind::jkObject, KindName(TKind::jkObject));
    for (auto& member : FMembers)
        if (member.first == name) return member.second = std::move(value);
    FMembers.emplace_back(name, std::move(value));
    return FMembers.back().second;
}

// A missing member gives a null pointer, but calling this on anything other than an object throws.
const TJsonValue* TJsonValue::Find(std::wstring_view name) const {
    RequireKind(TKind::jkObject, KindName(TKind::jkObject));
    for (const auto& member : FMembers)
        if (member.first == name) return &member.second;
    return nullptr;
}

const TJsonValue& TJsonValue::operator[](std::wstring_view name) const {
    const TJsonValue* member = Find(name);
    if (!member) RAISE(EJsonError, L"JSON object has no member \"" + std::wstring(name) + L"\"");
    return *member;
}

// The indent is the level of the line the value begins on; the caller has already written that
// line's start. Contents go one level deeper and the closing bracket returns to the given level.
void TJsonValue::Write(std::wstring& out, int indent) const {
    switch (FKind) {
        case TKind::jkNull: out += L"null"; return;
        case TKind::jkBool: out += FBool ? L"true" : L"false"; return;
        case TKind::jkNumber: {
            if (FWhole) {
                out += std::to_wstring(FInteger);
            } else {
                wchar_t buffer[40];
                // Seventeen significant digits are enough to read the same double back, at the
                // price of 0.1 coming out as 0.10000000000000001. The longest result, with sign
                // and exponent, is 24 characters.
                std::swprintf(buffer, 40, L"%.17g", FDouble);
                out += buffer;
            }
            return;
        }
        case TKind::jkString: WriteString(out, FString); return;
        case TKind::jkArray:
            // Empty containers stay on one line.
            if (FItems.empty()) {
                out += L"[]";
                return;
            }
            out += L'[';
            for (size_t i = 0; i < FItems.size(); ++i) {
                if (i) out += L',';
                NewLine(out, indent + 1);
                FItems[i].Write(out, indent + 1);
            }
            NewLine(out, indent);
            out += L']';
            return;
        case TKind::jkObject:
            if (FMembers.empty()) {
                out += L"{}";
                return;
            }
            out += L'{';
            for (size_t i = 0; i < FMembers.size(); ++i) {
                if (i) out += L',';
                NewLine(out, indent + 1);
                WriteString(out, FMembers[i].first);
                out += L": ";
                FMembers[i].second.Write(out, indent + 1);
            }
            NewLine(out, indent);
            out += L'}';
            return;
    }
}

std::string TJsonValue::ToJson() const {
    std::wstring text;
    Write(text, 0);
    text += L'\n';
    // Unpaired surrogates were already turned into escapes by WriteString, so the text converts to
    // UTF-8 without loss.
    return Text::ToUtf8(text);
}

TJsonValue TJsonValue::Parse(std::string_view utf8) { return TParser(DecodeUtf8Strictly(utf8)).Document(); }

bool operator==(const TJsonValue& a, const TJsonValue& b) {
    if (a.FKind != b.FKind) return false;
    switch (a.FKind) {
        case TJsonValue::TKind::jkNull: return true;
        case TJsonValue::TKind::jkBool: return a.FBool == b.FBool;
        case TJsonValue::TKind::jkNumber:
            // Two whole numbers are compared as integers because doubles would merge neighbours
            // such as 9007199254740992 and 9007199254740993. In a mixed pair the doubles decide,
            // so 1 equals 1.0.
            return a.FWhole && b.FWhole ? a.FInteger == b.FInteger : a.FDouble == b.FDouble;
        case TJsonValue::TKind::jkString: return a.FString == b.FString;
        case TJsonValue::TKind::jkArray: return a.FItems == b.FItems;
        // Members are compared in sequence, so objects with the same members in a different order
        // are unequal.
        case TJsonValue::TKind::jkObject: return a.FMembers == b.FMembers;
    }
    return false;
}
