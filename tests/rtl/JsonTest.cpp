// JSON text to values and back.
#include <gtest/gtest.h>

#include "rtl/Json.h"
#include "rtl/Text.h"

namespace {
// The error text of a parse, or "(accepted)" when there is none, so that the tables below can
// treat both outcomes as text.
std::string Message(const std::string& text) {
    try {
        TJsonValue::Parse(text);
    } catch (const EJsonError& e) {
        return e.what();
    }
    return "(accepted)";
}
}  // namespace

TEST(Json, EveryStringComesBackUnchanged) {
    // Quotes, backslashes, control characters, non-ASCII text, a valid surrogate pair, lone surrogates of both
    // halves (UTF-8 cannot carry them), a NUL.
    const std::vector<std::wstring> strings = {
        L"",
        L"C:\\Comp\\Lib;\"$(BDS)\\lib\"",
        L"tab\there\r\nnew line\b\f\x01\x1f",
        L"Instalação — 完成",
        L"\xD83D\xDE00 pair",
        std::wstring(L"lone \xD800 high"),
        std::wstring(L"lone \xDC00 low at the end \xDBFF"),
        std::wstring(L"nul\0inside", 10),
    };
    // The strings travel as array items, and a member name with quotes goes along, since names
    // need the same escaping as values.
    TJsonValue array = TJsonValue::Array();
    for (const auto& s : strings) array.Add(s);
    TJsonValue object = TJsonValue::Object();
    object.Set(L"strings", array);
    object.Set(L"name with \"quotes\"", true);

    const std::string text = object.ToJson();
    const TJsonValue back = TJsonValue::Parse(text);
    // Must hold before the loop, which indexes the items by the position in strings.
    ASSERT_EQ(back[L"strings"].Items().size(), strings.size());
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(back[L"strings"].Items()[i].AsString(), strings[i]) << i;
    EXPECT_TRUE(back[L"name with \"quotes\""].AsBool());
    // Compares the whole tree, and so the member names too.
    EXPECT_EQ(back, object);
    // What goes out is UTF-8 that a strict reader accepts: lone surrogates are escapes, not bytes.
    EXPECT_NE(text.find("\\ud800"), std::string::npos);
    // The bytes C3 A7 and C3 A3 are the UTF-8 forms of the two accented letters: valid non-ASCII
    // text is written as it is, not escaped.
    EXPECT_NE(text.find("Instala\xc3\xa7\xc3\xa3o"), std::string::npos);
}

TEST(Json, ReadsTheGrammarAndKeepsMemberOrder) {
    // Starts with a UTF-8 byte order mark and has blanks, tabs and line ends between tokens, which
    // the parser must pass over. Member "b" comes before "a", so sorted members would fail the
    // checks that follow.
    const TJsonValue v = TJsonValue::Parse(
        "\xEF\xBB\xBF { \"b\" : [1, -2, 9223372036854775807, -9223372036854775808, 0.5, 1e3, -0, 18446744073709551616],"
        " \"a\":{\"\\u00e7\\ud83d\\ude00\\/\":null}, \"c\":\t\r\n false } ");
    ASSERT_EQ(v.Members().size(), 3u);
    EXPECT_EQ(v.Members()[0].first, L"b");
    EXPECT_EQ(v.Members()[1].first, L"a");
    const auto& numbers = v[L"b"].Items();
    EXPECT_EQ(numbers[0].AsInt64(), 1);
    EXPECT_EQ(numbers[1].AsInt64(), -2);
    // The two ends of the signed 64-bit range must come through exactly; a detour through double
    // would round the upper one.
    EXPECT_EQ(numbers[2].AsInt64(), INT64_MAX);
    EXPECT_EQ(numbers[3].AsInt64(), INT64_MIN);
    EXPECT_EQ(numbers[4].AsDouble(), 0.5);
    // A fraction is refused rather than cut to 0.
    EXPECT_THROW((void)numbers[4].AsInt64(), EJsonError);
    EXPECT_THROW((void)numbers[5].AsInt64(), EJsonError);  // written with an exponent: not taken as whole
    EXPECT_EQ(numbers[5].AsDouble(), 1000.0);
    EXPECT_EQ(numbers[6].AsInt64(), 0);
    EXPECT_THROW((void)numbers[7].AsInt64(), EJsonError);  // beyond 64 bits
    // This is 2 to the 64th, which a double holds exactly although no 64-bit integer can.
    EXPECT_EQ(numbers[7].AsDouble(), 18446744073709551616.0);
    ASSERT_TRUE(v[L"a"].Find(L"\x00e7\xD83D\xDE00/"));
    // Find returns a pointer, which keeps a member whose value is null apart from one that is
    // missing, where the pointer itself is null.
    EXPECT_TRUE(v[L"a"].Find(L"\x00e7\xD83D\xDE00/")->IsNull());
    EXPECT_FALSE(v[L"c"].AsBool());
    EXPECT_EQ(v.Find(L"missing"), nullptr);
    // The index operator throws where Find gives a null pointer.
    EXPECT_THROW((void)v[L"missing"], EJsonError);
    EXPECT_THROW((void)v[L"c"].AsString(), EJsonError);
}

TEST(Json, RefusesTextThatIsNotJsonAndSaysWhere) {
    struct Case {
        std::string Text;
        std::string Expected;  // part of the message
    };
    // Positions count from 1. In {"a":1,} the closing brace is the eighth character; after the
    // line break in the fourth case, x stands behind one blank, so at column 2. In 01 the zero is
    // already a whole number, which leaves the 1 as extra text. The byte C3 opens a sequence of
    // two, but 28 cannot continue it.
    const std::vector<Case> cases = {
        {"", "unexpected end of text"},
        {"{\"a\":1,}", "line 1, column 8: expected a member name"},
        {"[1,]", "unexpected character"},
        {"{\"a\":1}\n x", "line 2, column 2: unexpected text after the value"},
        {"{\"a\":1,\"a\":2}", "member \"a\" given twice"},
        {"\"abc", "unterminated string"},
        {"\"a\tb\"", "control character in a string"},
        {"\"\\x\"", "unknown escape"},
        {"\"\\u12g4\"", "expected four hexadecimal digits"},
        {"01", "unexpected text after the value"},
        {"-", "expected a digit"},
        {"1.", "expected a digit after the decimal point"},
        {"1e+", "expected a digit in the exponent"},
        {"tru", "expected true"},
        {"'a'", "unexpected character"},
        {"{\"a\" 1}", "expected ':'"},
        {"\"\xC3\x28\"", "not valid UTF-8"},
        {std::string(201, '[') + std::string(201, ']'), "nesting too deep"},
    };
    // Looks for a part of the message only, so its other wording is free to change.
    for (const Case& c : cases) EXPECT_NE(Message(c.Text).find(c.Expected), std::string::npos) << c.Text << " -> " << Message(c.Text);
    // Two hundred levels are fine.
    EXPECT_EQ(Message(std::string(200, '[') + std::string(200, ']')), "(accepted)");
}

TEST(Json, WritesIndentedTextThatReadsBackEqual) {
    TJsonValue v = TJsonValue::Object();
    v.Set(L"n", 42);
    // Shifted as a 64-bit value, as the result, 1099511627776, does not fit into 32 bits.
    v.Set(L"big", static_cast<uint64_t>(1) << 40);
    v.Set(L"x", 0.25);
    v.Set(L"empty", TJsonValue::Array());
    v.Set(L"none", TJsonValue::Object());
    v.Set(L"n", 43);  // replaces, keeps the place
    // Fixes the layout to the byte: two blanks for each level, empty arrays and objects on one
    // line, and a line end after the last brace.
    EXPECT_EQ(v.ToJson(),
              "{\n  \"n\": 43,\n  \"big\": 1099511627776,\n  \"x\": 0.25,\n  \"empty\": [],\n  \"none\": {}\n}\n");
    EXPECT_EQ(TJsonValue::Parse(v.ToJson()), v);
    // JSON has no way to write infinity, so the value is refused when it is made and not later in
    // ToJson.
    EXPECT_THROW(TJsonValue(std::numeric_limits<double>::infinity()), EJsonError);
}
