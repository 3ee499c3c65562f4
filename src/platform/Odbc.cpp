/*
 * Turns ODBC's C calls into objects that own their handles and raise EOdbcError with the driver's
 * own words. An environment comes first, then a connection made from it, then statements made from
 * the connection; none keeps a reference to its parent, so the caller must destroy them in the
 * reverse order. A statement goes through Prepare, Execute, Describe, Fetch and GetValue, and the
 * SQL type Describe reports selects how GetValue reads the column. Result codes go through
 * OdbcCheck, which asks OdbcDiagnosticText for the message.
 */
#include "platform/Odbc.h"

#include <climits>

namespace {

// ODBC's prototypes take input strings without const, hence the cast. The pointer is good only
// while s lives and is unchanged.
SQLWCHAR* W(const std::wstring& s) { return reinterpret_cast<SQLWCHAR*>(const_cast<wchar_t*>(s.c_str())); }

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Text of a column; drivers hand long values over in pieces, each ending in a NUL that is not part of it.
std::optional<std::wstring> GetText(SQLHSTMT stmt, int column) {
    std::wstring result;
    wchar_t buffer[1024];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, static_cast<SQLUSMALLINT>(column), SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        OdbcCheck(rc, SQL_HANDLE_STMT, stmt, L"SQLGetData");
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        const size_t capacity = sizeof buffer / sizeof buffer[0] - 1;
        // The indicator holds the bytes that were left before this call, or SQL_NO_TOTAL, so a cut
        // piece counts as a full buffer. A text of 1500 characters reports 3000 bytes and yields
        // 1023 characters, then reports 954 bytes and yields the last 477.
        size_t got = indicator == SQL_NO_TOTAL || indicator / static_cast<SQLLEN>(sizeof(wchar_t)) > static_cast<SQLLEN>(capacity)
                         ? capacity
                         : static_cast<size_t>(indicator) / sizeof(wchar_t);
        result.append(buffer, got);
        if (rc == SQL_SUCCESS) break;  // SQL_SUCCESS_WITH_INFO: truncated, more to come
    }
    return result;
}

}  // namespace

// Record numbers start at 1 and the loop ends at the first one that cannot be read. The two
// outputs are written from record 1 only, so they keep the caller's values when the handle has no
// records.
std::wstring OdbcDiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, std::wstring* firstSqlState,
                                SQLINTEGER* firstNativeError) {
    std::wstring text;
    if (handle == SQL_NULL_HANDLE) return text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Without a buffer this call only tells the message length; the second call reads the same
        // record into a string with room for the NUL.
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, nullptr, 0, &length);
        if (!Succeeded(rc)) break;
        std::wstring message(static_cast<size_t>(length) + 1, L'\0');
        rc = SQLGetDiagRecW(handleType, handle, record, state, &native, reinterpret_cast<SQLWCHAR*>(message.data()),
                            static_cast<SQLSMALLINT>(message.size()), &length);
        if (!Succeeded(rc)) break;
        // Drops the terminating NUL, and keeps the size within the buffer should the second call
        // report a longer message.
        message.resize(static_cast<size_t>(length) < message.size() ? static_cast<size_t>(length) : message.size() - 1);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
        if (record == 1) {
            if (firstSqlState) *firstSqlState = reinterpret_cast<wchar_t*>(state);
            if (firstNativeError) *firstNativeError = native;
        }
        if (!text.empty()) text += L"\n";
        text += message;
    }
    return text;
}

// SQL_NO_DATA passes as well, so a caller for whom it means the end of something must test for it
// first, as Fetch and DriverNames do. The call's name appears in the message only when the handle
// offers no diagnostics.
void OdbcCheck(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const wchar_t* call) {
    if (Succeeded(rc) || rc == SQL_NO_DATA) return;
    std::wstring state;
    SQLINTEGER native = 0;
    std::wstring text = OdbcDiagnosticText(handleType, handle, &state, &native);
    if (text.empty())
        text = std::wstring(call) + L" failed (" + (rc == SQL_INVALID_HANDLE ? L"invalid handle" : L"result " + std::to_wstring(rc)) + L")";
    RAISE(EOdbcError, text, state, native);
}

OdbcEnvironment::OdbcEnvironment() {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, FEnv.put());
    // There is no handle yet to ask for diagnostics, so the message is fixed here.
    if (!Succeeded(rc)) RAISE(EOdbcError, L"SQLAllocHandle(SQL_HANDLE_ENV) failed: ODBC is not available", L"", 0);
    // The driver manager wants the version declared before a connection handle is allocated from
    // this environment.
    OdbcCheck(SQLSetEnvAttr(FEnv.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, FEnv.get(), L"SQLSetEnvAttr");
}

std::vector<std::wstring> OdbcEnvironment::DriverNames() const {
    std::vector<std::wstring> names;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR name[512];
        SQLWCHAR attributes[4096];
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        SQLRETURN rc = SQLDriversW(FEnv.get(), direction, name, 512, &nameLength, attributes, 4096, &attributesLength);
        if (rc == SQL_NO_DATA) break;
        OdbcCheck(rc, SQL_HANDLE_ENV, FEnv.get(), L"SQLDrivers");
        names.emplace_back(reinterpret_cast<wchar_t*>(name));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

OdbcConnection::OdbcConnection(const OdbcEnvironment& env) {
    OdbcCheck(SQLAllocHandle(SQL_HANDLE_DBC, env.get(), FDbc.put()), SQL_HANDLE_ENV, env.get(), L"SQLAllocHandle(SQL_HANDLE_DBC)");
}

// ODBC refuses to free a connection handle that is still connected. This body runs before FDbc is
// destroyed, which gives the needed order.
OdbcConnection::~OdbcConnection() { Disconnect(); }

// May be called again on the same object, as an existing connection is ended first. FConnected is
// set only after the check, so a failed attempt leaves the object disconnected.
void OdbcConnection::Connect(const std::wstring& connectionString) {
    Disconnect();
    SQLWCHAR completed[2048];
    SQLSMALLINT completedLength = 0;
    SQLRETURN rc = SQLDriverConnectW(FDbc.get(), nullptr, W(connectionString), SQL_NTS, completed, 2048, &completedLength,
                                     SQL_DRIVER_NOPROMPT);
    OdbcCheck(rc, SQL_HANDLE_DBC, FDbc.get(), L"SQLDriverConnect");
    FConnected = true;
}

void OdbcConnection::Disconnect() noexcept {
    if (FConnected) SQLDisconnect(FDbc.get());
    FConnected = false;
}

OdbcStatement::OdbcStatement(const OdbcConnection& connection) {
    OdbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, connection.get(), FStmt.put()), SQL_HANDLE_DBC, connection.get(),
              L"SQLAllocHandle(SQL_HANDLE_STMT)");
}

void OdbcStatement::Prepare(const std::wstring& sql) {
    OdbcCheck(SQLPrepareW(FStmt.get(), W(sql), SQL_NTS), SQL_HANDLE_STMT, FStmt.get(), L"SQLPrepare");
}

void OdbcStatement::Execute(const std::vector<std::optional<std::wstring>>& parameters) {
    // Clears bindings left by an earlier Execute that threw before reaching its own reset at the
    // end.
    SQLFreeStmt(FStmt.get(), SQL_RESET_PARAMS);
    // Sized once before the loop: ODBC keeps the address of each element until SQLExecute reads
    // it, so the vector must not grow in between.
    std::vector<SQLLEN> indicators(parameters.size());
    static wchar_t empty[1] = {L'\0'};
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto& p = parameters[i];
        // The indicator counts bytes while the column size below counts characters: "abc" gives 6
        // and 3. An empty text gives 0 and 1, since a column size of 0 can be rejected, and
        // remains distinct from NULL.
        indicators[i] = p ? static_cast<SQLLEN>(p->size() * sizeof(wchar_t)) : SQL_NULL_DATA;
        SQLULEN columnSize = p && !p->empty() ? p->size() : 1;
        SQLPOINTER data = p ? const_cast<wchar_t*>(p->c_str()) : empty;
        OdbcCheck(SQLBindParameter(FStmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                   columnSize, 0, data, indicators[i], &indicators[i]),
                  SQL_HANDLE_STMT, FStmt.get(), L"SQLBindParameter");
    }
    SQLRETURN rc = SQLExecute(FStmt.get());
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row, which is no failure.
    OdbcCheck(rc, SQL_HANDLE_STMT, FStmt.get(), L"SQLExecute");
    // The bound addresses belong to the caller's strings and the local indicators, so the
    // statement must forget them before this returns.
    SQLFreeStmt(FStmt.get(), SQL_RESET_PARAMS);
}

int OdbcStatement::ColumnCount() const {
    SQLSMALLINT count = 0;
    OdbcCheck(SQLNumResultCols(FStmt.get(), &count), SQL_HANDLE_STMT, FStmt.get(), L"SQLNumResultCols");
    return count;
}

OdbcColumn OdbcStatement::Describe(int column) const {
    SQLWCHAR name[512];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    OdbcCheck(SQLDescribeColW(FStmt.get(), static_cast<SQLUSMALLINT>(column), name, 512, &nameLength, &type, &size, &digits,
                              &nullable),
              SQL_HANDLE_STMT, FStmt.get(), L"SQLDescribeCol");
    return {reinterpret_cast<wchar_t*>(name), type};
}

bool OdbcStatement::Fetch() {
    SQLRETURN rc = SQLFetch(FStmt.get());
    if (rc == SQL_NO_DATA) return false;
    OdbcCheck(rc, SQL_HANDLE_STMT, FStmt.get(), L"SQLFetch");
    return true;
}

// A NULL column returns the value untouched, with Kind still Null. Otherwise Kind names the one
// member that was filled.
OdbcValue OdbcStatement::GetValue(int column, SQLSMALLINT sqlType) {
    OdbcValue value;
    SQLHSTMT stmt = FStmt.get();
    SQLUSMALLINT col = static_cast<SQLUSMALLINT>(column);
    SQLLEN indicator = 0;
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT: {
        SQLBIGINT n = 0;
        OdbcCheck(SQLGetData(stmt, col, SQL_C_SBIGINT, &n, sizeof n, &indicator), SQL_HANDLE_STMT, stmt, L"SQLGetData");
        if (indicator == SQL_NULL_DATA) return value;
        value.Kind = OdbcValueKind::Integer;
        value.Integer = n;
        return value;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double d = 0;
        OdbcCheck(SQLGetData(stmt, col, SQL_C_DOUBLE, &d, sizeof d, &indicator), SQL_HANDLE_STMT, stmt, L"SQLGetData");
        if (indicator == SQL_NULL_DATA) return value;
        value.Kind = OdbcValueKind::Float;
        value.Float = d;
        return value;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_DATETIME: {
        SQL_TIMESTAMP_STRUCT ts{};
        OdbcCheck(SQLGetData(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_HANDLE_STMT, stmt,
                  L"SQLGetData");
        if (indicator == SQL_NULL_DATA) return value;
        value.Kind = OdbcValueKind::DateTime;
        TDateTime date = 0;
        // A year of 0 skips the encoding and leaves the date part at 0, so only the time counts.
        if (ts.year != 0 && !DateTime::TryEncodeDate(ts.year, ts.month, ts.day, date))
            RAISE(EOdbcError, L"The driver returned an impossible date", L"22007", 0);
        // The time of day moves away from zero, so it is subtracted from a negative date: -2 with
        // a time of 0.25 becomes -2.25. The fraction is in nanoseconds and is cut to milliseconds,
        // 123456789 giving 123.
        value.DateTime = date + (date < 0 ? -1 : 1) *
                                    DateTime::EncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000));
        return value;
    }
    // Other types, SQL_DECIMAL and SQL_NUMERIC among them, are taken as the driver's text, which
    // spares their digits a rounding to double.
    default: {
        auto text = GetText(stmt, column);
        if (!text) return value;
        value.Kind = OdbcValueKind::Text;
        value.Text = std::move(*text);
        return value;
    }
    }
}

long long OdbcStatement::RowCount() const {
    SQLLEN count = 0;
    OdbcCheck(SQLRowCount(FStmt.get(), &count), SQL_HANDLE_STMT, FStmt.get(), L"SQLRowCount");
    return count;
}

// Ends the open result set but keeps the statement prepared, so it can be executed again. Unlike
// SQLCloseCursor, this is no error when no cursor is open.
void OdbcStatement::CloseCursor() noexcept { SQLFreeStmt(FStmt.get(), SQL_CLOSE); }
