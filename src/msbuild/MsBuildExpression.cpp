/*
 * Expands $(Name) references, decodes %XX escapes and decides whether an MSBuild condition holds.
 * A condition is read token by token, parsed by recursive descent into a tree, and the tree is
 * then evaluated to a boolean. The whole text is parsed before anything is evaluated, so a syntax
 * error raises EMsBuildError even in an operand that evaluation would skip. Properties are
 * expanded during evaluation, inside single literals, so a value that contains "or" or a
 * parenthesis cannot change the shape of the tree.
 */
#include "msbuild/MsBuildExpression.h"

#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>

#include "msbuild/MsBuildErrors.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace MsBuild {

namespace {

// ASCII letters only, narrower than the iswalnum test with which Advance collects words.
bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-'; }

// Tells a simple reference from a property function: "Config" passes, while "Config.Length" fails
// on the dot and "[System.IO.Path]::Combine" on the bracket.
bool IsPlainName(std::wstring_view s) {
    if (s.empty() || !IsNameStart(s[0])) return false;
    for (wchar_t c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

// Index of the ')' that closes the '(' at open, skipping quoted texts; npos when it is missing.
size_t MatchingParen(std::wstring_view s, size_t open) {
    // The '(' at open raises the depth to 1, so the return to 0 is its own partner. In
    // "$(A.B(')'))" with open 1, the quoted ')' is jumped over, the one at 9 closes the inner pair
    // and 10 is returned.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'\'' || c == L'"' || c == L'`') {
            const size_t close = s.find(c, i + 1);
            // With an unclosed quote the rest cannot be told from quoted text, so the parenthesis
            // counts as missing.
            if (close == std::wstring_view::npos) return std::wstring_view::npos;
            i = close;
        } else if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            if (--depth == 0) return i;
        }
    }
    return std::wstring_view::npos;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

// Makes a single pass: a value put in is not scanned again, so a "$(B)" inside the value of A
// stays as text. A name the lookup does not know expands to nothing: "$(A)-$(B)" with A = "x" and
// B unknown gives "x-".
std::wstring ExpandProperties(std::wstring_view text, const PropertyLookup& lookup) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L'$' && i + 1 < text.size() && text[i + 1] == L'(') {
            const size_t close = MatchingParen(text, i + 1);
            if (close == std::wstring_view::npos) {
                // An unclosed reference is no error here; the rest of the text is copied as it
                // stands.
                out += text.substr(i);
                break;
            }
            // Blanks just inside the parentheses are dropped, so "$( Config )" looks up "Config".
            const std::wstring name = Text::Trim(text.substr(i + 2, close - i - 2));
            if (IsPlainName(name)) {
                if (const std::wstring* value = lookup(name)) out += *value;
            } else {
                out += text.substr(i, close - i + 1);  // a property function: left as written
            }
            i = close + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Decodes each escape once, from left to right: "%28" becomes "(" (2 * 16 + 8 = 40), and "%2541"
// becomes "%41", not "A". A '%' without two hex digits after it stays.
std::wstring Unescape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<wchar_t>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Property is a whole $(...) reference. Word covers bare words and numbers, and also @(...) and
// %(...), which are not expanded.
enum class Tok { End, LParen, RParen, Comma, Eq, Ne, Lt, Gt, Le, Ge, Not, And, Or, Quoted, Word, Property, Function };

// The text of a Quoted token lacks its quotes; that of a Property token keeps its "$(" and ")".
struct Token {
    Tok kind = Tok::End;
    std::wstring text;
};

// Or and And hold all the operands of a chain ("a or b or c"), and Not counts its "!" signs, so that long chains
// make wide trees rather than deep ones; only parentheses and function arguments nest.
struct Node {
    enum Kind { Or, And, Not, Compare, Literal, Call } kind;
    explicit Node(Kind k) : kind(k) {}
    Tok op = Tok::End;             // comparison operator
    size_t negations = 0;          // Not: how many "!" stand before the operand
    std::wstring text;             // literal text or function name
    bool expand = false;           // quoted text or $(...) reference: properties are expanded
    std::vector<std::unique_ptr<Node>> kids;
};

// Either a boolean, held in b with text left empty, or a text with isBool false. A text is
// converted only where an operator needs a boolean or a number.
struct Value {
    bool isBool = false;
    bool b = false;
    std::wstring text;
    bool unexpanded = false;  // still holds a $( that could not be evaluated
};

// Parentheses and function calls nested deeper than this are refused rather than parsed, so that no condition
// can exhaust the stack (real conditions nest two or three levels).
constexpr int kMaxNesting = 100;

// Looks one token ahead: FToken is the token to be examined next and FPos the position just after
// it. Each parse method expects its first token in FToken and leaves there the first token it does
// not use. The position is not reset, so one object serves one Run.
class ConditionEvaluator {
public:
    ConditionEvaluator(std::wstring_view condition, const PropertyLookup& lookup, const std::wstring& baseDirectory)
        : FText(condition), FLookup(lookup), FBase(baseDirectory) {}

    bool Run() {
        Advance();
        std::unique_ptr<Node> tree = ParseOr();
        // Parsing stops at the first token that continues nothing, so for "a b" the leftover "b"
        // is reported here.
        if (FToken.kind != Tok::End) Fail(L"unexpected '" + FToken.text + L"'");
        return ToBool(Eval(*tree));
    }

private:
    [[noreturn]] void Fail(const std::wstring& reason) const {
        // A condition of any length is named by its beginning.
        constexpr size_t shown = 200;
        const std::wstring text = FText.size() <= shown ? std::wstring(FText) : std::wstring(FText.substr(0, shown)) + L"...";
        RAISE(EMsBuildError, L"Invalid condition \"" + text + L"\": " + reason);
    }

    void Advance() {
        while (FPos < FText.size() && std::iswspace(FText[FPos])) ++FPos;
        // Reset before the end test, so past the end of the text the token is End, however often
        // Advance is called.
        FToken = Token{};
        if (FPos >= FText.size()) return;
        const wchar_t c = FText[FPos];
        // At the last character this is a null, which completes no two-character operator.
        const wchar_t next = FPos + 1 < FText.size() ? FText[FPos + 1] : L'\0';
        auto single = [&](Tok kind, size_t length) {
            FToken = Token{kind, std::wstring(FText.substr(FPos, length))};
            FPos += length;
        };
        switch (c) {
            case L'(': return single(Tok::LParen, 1);
            case L')': return single(Tok::RParen, 1);
            case L',': return single(Tok::Comma, 1);
            case L'=':
                if (next != L'=') Fail(L"'=' must be written '=='");
                return single(Tok::Eq, 2);
            case L'!': return next == L'=' ? single(Tok::Ne, 2) : single(Tok::Not, 1);
            case L'<': return next == L'=' ? single(Tok::Le, 2) : single(Tok::Lt, 1);
            case L'>': return next == L'=' ? single(Tok::Ge, 2) : single(Tok::Gt, 1);
            case L'\'':
            case L'"':
            case L'`': {
                size_t i = FPos + 1;
                // Quotes inside a $(...) belong to the reference and do not end the text:
                // '$(A.Replace('x','y'))' is one token, because the scan jumps behind the matching
                // parenthesis.
                while (i < FText.size() && FText[i] != c) {
                    if (FText[i] == L'$' && i + 1 < FText.size() && FText[i + 1] == L'(') {
                        const size_t close = MatchingParen(FText, i + 1);
                        if (close == std::wstring_view::npos) Fail(L"unclosed '$('");
                        i = close + 1;
                    } else {
                        ++i;
                    }
                }
                if (i >= FText.size()) Fail(L"unclosed quote");
                FToken = Token{Tok::Quoted, std::wstring(FText.substr(FPos + 1, i - FPos - 1))};
                FPos = i + 1;
                return;
            }
            default: break;
        }
        if ((c == L'$' || c == L'@' || c == L'%') && next == L'(') {
            const size_t close = MatchingParen(FText, FPos + 1);
            if (close == std::wstring_view::npos) Fail(L"unclosed '" + std::wstring(1, c) + L"('");
            FToken = Token{c == L'$' ? Tok::Property : Tok::Word, std::wstring(FText.substr(FPos, close - FPos + 1))};
            FPos = close + 1;
            return;
        }
        // Signs and dots are part of a word, so "-1.5" is one token; so is "a-b", as there is no
        // arithmetic.
        if (std::iswalnum(c) || c == L'_' || c == L'.' || c == L'-' || c == L'+') {
            size_t i = FPos;
            while (i < FText.size() && (std::iswalnum(FText[i]) || FText[i] == L'_' || FText[i] == L'.' || FText[i] == L'-' || FText[i] == L'+')) ++i;
            std::wstring word(FText.substr(FPos, i - FPos));
            FPos = i;
            // Looks past blanks for a '(' without moving FPos. "and" and "or" are tested first, so
            // "a and (b)" is not taken for a call of a function named "and".
            size_t j = i;
            while (j < FText.size() && std::iswspace(FText[j])) ++j;
            if (Text::SameText(word, L"and")) FToken = Token{Tok::And, word};
            else if (Text::SameText(word, L"or")) FToken = Token{Tok::Or, word};
            else if (j < FText.size() && FText[j] == L'(' && IsPlainName(word)) {
                FToken = Token{Tok::Function, word};
                FPos = j;  // the '(' comes next
            } else FToken = Token{Tok::Word, word};
            return;
        }
        Fail(L"unexpected character '" + std::wstring(1, c) + L"'");
    }

    // Counts one level of nesting for as long as it lives.
    class NestingLevel {
    public:
        // Level 100 is accepted and level 101 raises. The destructor does not run after that
        // raise, but the exception ends the evaluation, so the count is no longer needed.
        explicit NestingLevel(ConditionEvaluator& owner) : FOwner(owner) {
            if (++FOwner.FNesting > kMaxNesting)
                FOwner.Fail(L"parentheses and function calls are nested more than " + std::to_wstring(kMaxNesting) + L" levels deep");
        }
        ~NestingLevel() { --FOwner.FNesting; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        ConditionEvaluator& FOwner;
    };

    // "or" binds weakest: "a or b and c" becomes Or(a, And(b, c)). A lone operand is returned
    // without a wrapping node.
    std::unique_ptr<Node> ParseOr() {
        auto first = ParseAnd();
        if (FToken.kind != Tok::Or) return first;
        auto node = std::make_unique<Node>(Node::Or);
        node->kids.push_back(std::move(first));
        while (FToken.kind == Tok::Or) {
            Advance();
            node->kids.push_back(ParseAnd());
        }
        return node;
    }

    std::unique_ptr<Node> ParseAnd() {
        auto first = ParseNot();
        if (FToken.kind != Tok::And) return first;
        auto node = std::make_unique<Node>(Node::And);
        node->kids.push_back(std::move(first));
        while (FToken.kind == Tok::And) {
            Advance();
            node->kids.push_back(ParseNot());
        }
        return node;
    }

    // A "!" covers the whole comparison after it: "!a == b" means not (a == b). The loop takes all
    // adjacent signs, so the recursive call below starts at an operand and goes no deeper itself.
    std::unique_ptr<Node> ParseNot() {
        if (FToken.kind == Tok::Not) {
            auto node = std::make_unique<Node>(Node::Not);
            while (FToken.kind == Tok::Not) {
                ++node->negations;
                Advance();
            }
            node->kids.push_back(ParseNot());
            return node;
        }
        // Takes at most one comparison operator. In "1 < 2 < 3" the second '<' is left to the
        // caller, which reports it as an error. The right side is a primary too, so "a == !b"
        // needs parentheses around "!b".
        auto left = ParsePrimary();
        switch (FToken.kind) {
            case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Gt: case Tok::Le: case Tok::Ge: {
                auto node = std::make_unique<Node>(Node::Compare);
                node->op = FToken.kind;
                Advance();
                node->kids.push_back(std::move(left));
                node->kids.push_back(ParsePrimary());
                return node;
            }
            default: return left;
        }
    }

    std::unique_ptr<Node> ParsePrimary() {
        switch (FToken.kind) {
            case Tok::LParen: {
                // Held until this case returns, so the level also counts for everything ParseOr
                // parses inside.
                NestingLevel level(*this);
                Advance();
                auto inner = ParseOr();
                if (FToken.kind != Tok::RParen) Fail(L"')' expected");
                Advance();
                return inner;
            }
            case Tok::Quoted:
            case Tok::Property:
            case Tok::Word: {
                auto node = std::make_unique<Node>(Node::Literal);
                node->text = FToken.text;
                // Quoted texts and $(...) references are expanded later, in Literal; bare words
                // are used exactly as written.
                node->expand = FToken.kind != Tok::Word;
                Advance();
                return node;
            }
            case Tok::Function: {
                NestingLevel level(*this);
                auto node = std::make_unique<Node>(Node::Call);
                node->text = FToken.text;
                Advance();
                if (FToken.kind != Tok::LParen) Fail(L"'(' expected after " + node->text);
                Advance();
                // An empty argument list is accepted by the parser; Call then rejects it by its
                // count.
                if (FToken.kind != Tok::RParen) {
                    for (;;) {
                        // Arguments are primaries, so a comparison passed as an argument needs its
                        // own parentheses.
                        node->kids.push_back(ParsePrimary());
                        if (FToken.kind != Tok::Comma) break;
                        Advance();
                    }
                }
                if (FToken.kind != Tok::RParen) Fail(L"')' expected after the arguments of " + node->text);
                Advance();
                return node;
            }
            case Tok::End: Fail(L"unexpected end of the condition");
            default: Fail(L"unexpected '" + FToken.text + L"'");
        }
    }

    // Leaves b unchanged when the text is none of these words. The forms with "!" matter for
    // quoted texts and property values, where the sign is not an operator token.
    static bool TryBool(const std::wstring& s, bool& b) {
        static const wchar_t* const yes[] = {L"true", L"on", L"yes", L"!false", L"!off", L"!no"};
        static const wchar_t* const no[] = {L"false", L"off", L"no", L"!true", L"!on", L"!yes"};
        for (const wchar_t* w : yes)
            if (Text::SameText(s, w)) return b = true, true;
        for (const wchar_t* w : no)
            if (Text::SameText(s, w)) return b = false, true;
        return false;
    }

    static bool TryNumber(const std::wstring& s, double& d) {
        const std::wstring t = Text::Trim(s);
        if (t.empty()) return false;
        wchar_t* end = nullptr;
        // "0x1F" is read as 31. A bare "0x" is too short for this branch and fails the character
        // test below.
        if (t.size() > 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) {
            d = static_cast<double>(std::wcstoull(t.c_str() + 2, &end, 16));
        } else {
            // Keeps out forms wcstod would accept, such as "1e5", "inf" and "nan".
            for (wchar_t c : t)
                if (!(std::iswdigit(c) || c == L'.' || c == L'-' || c == L'+')) return false;
            d = std::wcstod(t.c_str(), &end);
        }
        // The whole text must have been used: for "1.2.3" wcstod stops at the second dot, so a
        // version with three parts is no number and is compared as text.
        return end && *end == L'\0';
    }

    // Text that still holds an unevaluated $( counts as false instead of raising, so conditions
    // with property functions do not stop the evaluation. Any other text must be one of the words
    // TryBool knows; an empty one, as from an undefined property, raises.
    bool ToBool(const Value& v) const {
        if (v.isBool) return v.b;
        bool b = false;
        if (TryBool(v.text, b)) return b;
        if (v.unexpanded) return false;
        Fail(L"'" + v.text + L"' is not a boolean value");
    }

    Value Literal(const Node& n) const {
        Value v;
        if (!n.expand) {
            v.text = n.text;
            return v;
        }
        // Expansion comes before unescaping: "%24(A)" turns into the plain text "$(A)", which is
        // neither looked up nor marked as unexpanded.
        const std::wstring expanded = ExpandProperties(n.text, FLookup);
        v.unexpanded = expanded.find(L"$(") != std::wstring::npos;
        v.text = Unescape(expanded);
        return v;
    }

    // Or stops at the first true operand and And at the first false one, so an operand that would
    // raise does no harm behind one that already decides the result. A comparison evaluates both
    // sides.
    Value Eval(const Node& n) const {
        Value r;
        r.isBool = true;
        switch (n.kind) {
            case Node::Or:
                r.b = false;
                for (const auto& kid : n.kids)
                    if (ToBool(Eval(*kid))) return r.b = true, r;
                return r;
            case Node::And:
                r.b = true;
                for (const auto& kid : n.kids)
                    if (!ToBool(Eval(*kid))) return r.b = false, r;
                return r;
            // An odd count flips the operand: "!!!" before a true one gives true != true, which is
            // false.
            case Node::Not: r.b = ToBool(Eval(*n.kids[0])) != (n.negations % 2 == 1); return r;
            case Node::Literal: return Literal(n);
            case Node::Call: r.b = Call(n); return r;
            case Node::Compare: r.b = Compare(n.op, Eval(*n.kids[0]), Eval(*n.kids[1])); return r;
        }
        return r;
    }

    // Equality tries numbers, then booleans, then text, so '1.0' == '1' and 'on' == 'true' both
    // hold.
    bool Compare(Tok op, const Value& a, const Value& b) const {
        double x = 0, y = 0;
        const bool numeric = !a.isBool && !b.isBool && TryNumber(a.text, x) && TryNumber(b.text, y);
        if (op != Tok::Eq && op != Tok::Ne) {
            // The ordering operators have no text fallback: '1.2.3' < '2' raises.
            if (!numeric) Fail(L"'" + a.text + L"' and '" + b.text + L"' cannot be compared as numbers");
            switch (op) {
                case Tok::Lt: return x < y;
                case Tok::Gt: return x > y;
                case Tok::Le: return x <= y;
                default: return x >= y;
            }
        }
        // TryBool fills ba and bb only for sides that are text; a side that is already boolean
        // uses its own b. A boolean against a text that names none is unequal, not an error.
        bool equal;
        bool ba = false, bb = false;
        if (numeric) equal = x == y;
        else if ((a.isBool || TryBool(a.text, ba)) && (b.isBool || TryBool(b.text, bb)))
            equal = (a.isBool ? a.b : ba) == (b.isBool ? b.b : bb);
        else if (a.isBool || b.isBool)
            equal = false;
        else
            equal = Text::SameTextOrdinal(a.text, b.text);
        return op == Tok::Eq ? equal : !equal;
    }

    // Names and argument counts are checked on evaluation, so an unknown function behind a
    // deciding operand of "or" or "and" goes unreported.
    bool Call(const Node& n) const {
        if (n.kids.size() != 1) Fail(n.text + L"() takes one argument");
        const Value arg = Eval(*n.kids[0]);
        // A parenthesised argument can evaluate to a boolean, which is passed on as its word.
        const std::wstring text = arg.isBool ? (arg.b ? L"true" : L"false") : arg.text;
        if (Text::SameText(n.text, L"Exists")) {
            std::wstring path = Text::Trim(text);
            // Answered without asking the disk: a blank path, one with an unevaluated reference or
            // one with wildcards does not exist.
            if (path.empty() || arg.unexpanded || path.find_first_of(L"*?") != std::wstring::npos) return false;
            // Without a drive or a leading backslash the path is taken under the base folder:
            // "sub\a.props" with base C:\P is looked for as C:\P\sub\a.props.
            if (!(path.size() >= 2 && path[1] == L':') && !Text::StartsWith(path, L"\\") && !FBase.empty())
                path = Text::IncludeTrailingPathDelimiter(FBase) + path;
            return FileSystem::FileExists(path) || FileSystem::DirectoryExists(path);
        }
        if (Text::SameText(n.text, L"HasTrailingSlash")) return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
        Fail(L"unknown function " + n.text + L"()");
    }

    // The text, the lookup and the base folder are borrowed from the caller and must outlive the
    // evaluator.
    std::wstring_view FText;
    const PropertyLookup& FLookup;
    const std::wstring& FBase;
    size_t FPos = 0;
    Token FToken;
    int FNesting = 0;
};

}  // namespace

bool EvaluateCondition(std::wstring_view condition, const PropertyLookup& lookup, const std::wstring& baseDirectory) {
    // A blank condition holds, as for an element without one; the parser would reject it as an
    // unexpected end.
    if (Text::Trim(condition).empty()) return true;
    return ConditionEvaluator(condition, lookup, baseDirectory).Run();
}

}  // namespace MsBuild
