/*
 * Runs SQL with named parameters over ODBC and hands out the result one row at a time. ExecSQL and
 * Open both go through Run, which closes the previous result, rewrites the names as markers and
 * binds their values in marker order. Open then describes the columns, and Next fetches a row and
 * rebuilds the fields from it. FColumns and FFields run in parallel by index while a result is
 * open, and an empty FStatement means the query is closed. A field reference lasts only until the
 * next call of Next, Open, ExecSQL or Close.
 */
#include "platform/DbQuery.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwctype>

#include "rtl/Text.h"

namespace {

bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }

[[noreturn]] void NotAnInteger(const std::wstring& text) {
    RAISE(EConvertError, L"'" + text + L"' is not a valid integer value");
}

// Whole numbers are parsed as integers first, because a double is exact only up to 2^53. Other
// text gets a second try as a decimal: "12.7" stops the first parse at the dot and ends up as 12.
long long TextToLargeInt(const std::wstring& raw) {
    std::wstring text = Text::Trim(raw);
    if (text.empty()) NotAnInteger(raw);
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // mistaken for this call's.
    errno = 0;
    long long n = std::wcstoll(text.c_str(), &end, 10);
    if (*end == L'\0') {
        if (errno == ERANGE) RAISE(EConvertError, L"'" + raw + L"' is out of the integer range");
        return n;
    }
    // Decimal text (NUMERIC columns): the whole part, as the number is truncated towards zero.
    double d = std::wcstod(text.c_str(), &end);
    if (*end != L'\0' || !std::isfinite(d)) NotAnInteger(raw);
    // The bound lies a little below 2^63 (about 9.223e18), because casting a double outside the
    // target's range is undefined.
    if (d >= 9.2e18 || d <= -9.2e18) RAISE(EConvertError, L"'" + raw + L"' is out of the integer range");
    return static_cast<long long>(d);
}

// "YYYY-MM-DD", optionally followed by " hh:mm:ss" or "Thh:mm:ss" and a fraction.
bool TryIsoToDateTime(const std::wstring& text, TDateTime& result) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double fraction = 0;
    wchar_t sep = 0;
    int n = swscanf(text.c_str(), L"%d-%d-%d%lc%d:%d:%d", &y, &mo, &d, &sep, &h, &mi, &s);
    // 3 items are a date alone and 7 a date with a full time. A time without seconds, as in
    // "2024-05-01 10:30", yields 6 and is refused.
    if (n != 3 && n != 7) return false;
    if (n == 7) {
        size_t dot = text.find(L'.', 10);
        if (dot != std::wstring::npos) fraction = std::wcstod(text.c_str() + dot, nullptr);
    }
    TDateTime date;
    if (!DateTime::TryEncodeDate(y, mo, d, date)) return false;
    if (h > 23 || mi > 59 || s > 59) return false;
    // The fraction is cut to milliseconds, not rounded: ".2509" gives 250.
    result = date + DateTime::EncodeTime(h, mi, s, static_cast<int>(fraction * 1000) % 1000);
    return true;
}

}  // namespace

long long DbField::AsLargeInt() const {
    switch (FValue.Kind) {
    case OdbcValueKind::Null: return 0;
    case OdbcValueKind::Integer: return FValue.Integer;
    case OdbcValueKind::Float:
        // Checked before the cast, which is undefined for NaN, infinity and values beyond the
        // 64-bit range.
        if (!std::isfinite(FValue.Float) || std::fabs(FValue.Float) >= 9.2e18)
            RAISE(EConvertError, L"The value of field " + FName + L" is out of the integer range");
        return static_cast<long long>(FValue.Float);
    case OdbcValueKind::Text: return TextToLargeInt(FValue.Text);
    case OdbcValueKind::DateTime: break;
    }
    RAISE(EConvertError, L"The date-time value of field " + FName + L" cannot be read as an integer");
}

// Reads the value in 64 bits and checks the range before narrowing, so an oversized value raises
// an error instead of wrapping.
int DbField::AsInteger() const {
    long long n = AsLargeInt();
    if (n < INT_MIN || n > INT_MAX)
        RAISE(EConvertError, L"The value " + std::to_wstring(n) + L" of field " + FName + L" does not fit a 32-bit integer");
    return static_cast<int>(n);
}

std::wstring DbField::AsString() const {
    switch (FValue.Kind) {
    case OdbcValueKind::Null: return L"";
    case OdbcValueKind::Integer: return std::to_wstring(FValue.Integer);
    // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
    case OdbcValueKind::Float: return Text::Format(L"%.15g", FValue.Float);
    case OdbcValueKind::Text: return FValue.Text;
    case OdbcValueKind::DateTime: {
        auto d = DateTime::DecodeDate(FValue.DateTime);
        auto t = DateTime::DecodeTime(FValue.DateTime);
        return Text::Format(L"%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second);
    }
    }
    return L"";
}

// Integer and float values are taken as TDateTime numbers unchanged. Text that does not parse
// leaves the switch and raises the error below.
TDateTime DbField::AsDateTime() const {
    switch (FValue.Kind) {
    case OdbcValueKind::Null: return 0;
    case OdbcValueKind::Integer: return static_cast<TDateTime>(FValue.Integer);
    case OdbcValueKind::Float: return FValue.Float;
    case OdbcValueKind::DateTime: return FValue.DateTime;
    case OdbcValueKind::Text: {
        TDateTime result = 0;
        if (TryIsoToDateTime(Text::Trim(FValue.Text), result)) return result;
        break;
    }
    }
    RAISE(EConvertError, L"'" + FValue.Text + L"' is not a valid date and time");
}

// Only a reference is kept, so the connection must outlive the query.
DbQuery::DbQuery(DbConnection& connection) : FConnection(connection) {}
DbQuery::~DbQuery() { Close(); }

// Scans once from left to right and copies quoted text and comments untouched, so a colon inside
// them starts no parameter. "a = :ID or b = ':x' or c = :ID" becomes "a = ? or b = ':x' or c = ?"
// with the names ID, ID: a repeated name is listed once per marker.
DbQuery::Prepared DbQuery::PrepareText(std::wstring_view sql) {
    Prepared result;
    std::wstring& out = result.Text;
    out.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    auto copyUntil = [&](std::wstring_view closing) {
        size_t end = sql.find(closing, i);
        // Without a closing mark the rest of the text is copied, and i ends at n.
        end = end == std::wstring_view::npos ? n : end + closing.size();
        out.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < n) {
        wchar_t c = sql[i];
        if (c == L'\'' || c == L'"' || c == L'`') {
            // Quoted text or identifier: a doubled quote closes and reopens, which copies the same.
            out += c;
            ++i;
            copyUntil(std::wstring(1, c));
        } else if (c == L'-' && i + 1 < n && sql[i + 1] == L'-') {
            copyUntil(L"\n");
        } else if (c == L'/' && i + 1 < n && sql[i + 1] == L'*') {
            out += L"/*";
            i += 2;
            copyUntil(L"*/");
        } else if (c == L':' && i + 1 < n && sql[i + 1] == L':') {
            out += L"::";  // a PostgreSQL cast
            // Both colons are consumed together; otherwise the second one in "x::text" would start
            // a parameter named "text".
            i += 2;
        } else if (c == L':' && i + 1 < n && IsNameStart(sql[i + 1])) {
            size_t start = ++i;
            while (i < n && IsNameChar(sql[i])) ++i;
            result.Names.emplace_back(sql.substr(start, i - start));
            out += L'?';
        } else {
            out += c;
            ++i;
        }
    }
    return result;
}

// The statement is scanned anew on each call, so a name counts as soon as it is in the text.
// Parameters are held by pointer, which keeps returned references valid while FParams grows.
DbParam& DbQuery::ParamByName(std::wstring_view name) {
    bool inStatement = false;
    for (const auto& n : PrepareText(FSQL.Text()).Names)
        if (Text::SameText(n, name)) inStatement = true;
    if (!inStatement) RAISE(Exception, L"Parameter [" + std::wstring(name) + L"] not found");
    for (auto& p : FParams)
        if (Text::SameText(p->Name(), name)) return *p;
    FParams.push_back(std::make_unique<DbParam>(std::wstring(name)));
    return *FParams.back();
}

void DbQuery::Run() {
    Close();
    const std::wstring text = FSQL.Text();
    if (Text::Trim(text).empty()) RAISE(Exception, L"The statement text is empty");
    Prepared prepared = PrepareText(text);
    std::vector<std::optional<std::wstring>> values;
    for (const auto& name : prepared.Names) {
        // Stays empty for a name that ParamByName was never asked for, just like a parameter
        // without a value.
        std::optional<std::wstring> value;
        for (const auto& p : FParams)
            if (Text::SameText(p->Name(), name)) value = p->Value();
        values.push_back(std::move(value));
    }
    auto statement = std::make_unique<OdbcStatement>(FConnection.Handle());
    // The monitor receives the text with its parameter names, not the markers or the values.
    if (FConnection.OnStatement) FConnection.OnStatement(text);
    statement->Prepare(prepared.Text);
    statement->Execute(values);
    // Stored only after Execute has succeeded; if a step above throws, the query stays closed.
    FStatement = std::move(statement);
}

void DbQuery::ExecSQL() {
    Run();
    // Must be read before Close destroys the statement; the count itself survives Close.
    FRowsAffected = FStatement->RowCount();
    Close();
}

void DbQuery::Open() {
    Run();
    int count = FStatement->ColumnCount();
    // The statement has already been executed at this point; only its lack of columns is reported.
    if (count == 0) {
        Close();
        RAISE(Exception, L"The statement returned no result set");
    }
    for (int c = 1; c <= count; ++c) FColumns.push_back(FStatement->Describe(c));
    Next();
}

void DbQuery::Next() {
    if (!FStatement) RAISE(Exception, L"The query is not open");
    // ReadRow appends, so the old row has to go first. FEof must be set before ReadRow, which
    // chooses between nulls and driver values by it.
    FFields.clear();
    FEof = !FStatement->Fetch();
    ReadRow();
}

void DbQuery::ReadRow() {
    // Past the last row every field reads as null, as a dataset's fields do on an empty result.
    for (size_t c = 0; c < FColumns.size(); ++c)
        FFields.emplace_back(FColumns[c].Name,
                             FEof ? OdbcValue{} : FStatement->GetValue(static_cast<int>(c + 1), FColumns[c].SqlType));
}

// May be called repeatedly. The SQL text, the parameters and the affected-row count are kept for
// the next run.
void DbQuery::Close() noexcept {
    if (FStatement) FStatement->CloseCursor();
    FStatement.reset();
    FColumns.clear();
    FFields.clear();
    FEof = true;
}

const DbField& DbQuery::Fields(int index) const {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(FFields.size()))
        RAISE(EListError, L"Field index out of range (" + std::to_wstring(index) + L")");
    return FFields[static_cast<size_t>(index)];
}

const DbField& DbQuery::FieldByName(std::wstring_view name) const {
    // When two columns share a name, the leftmost wins. A closed query has no columns, so every
    // name is reported as not found.
    for (size_t c = 0; c < FColumns.size(); ++c)
        if (Text::SameText(FColumns[c].Name, name)) return FFields[c];
    RAISE(Exception, L"Field '" + std::wstring(name) + L"' not found");
}
