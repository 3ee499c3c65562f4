// Thin RAII layer over ODBC (odbc32): environment, connection and statement handles, and errors that
// carry the driver's own diagnostic text. Under Wine, odbc32 hands every call to the host's unixODBC.
#pragma once
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/UniqueHandle.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"

// A failed ODBC call. The message is the diagnostic text of the driver (or driver manager); the
// SQLSTATE of the first diagnostic record is kept for callers that branch on it.
class EOdbcError : public Exception {
public:
    EOdbcError(std::wstring message, std::wstring sqlState, SQLINTEGER nativeError)
        : Exception(std::move(message)), FSqlState(std::move(sqlState)), FNativeError(nativeError) {}
    const std::wstring& SqlState() const noexcept { return FSqlState; }
    SQLINTEGER NativeError() const noexcept { return FNativeError; }

private:
    std::wstring FSqlState;
    SQLINTEGER FNativeError;
};

// ODBC's environment, connection and statement handles, freed with SQLFreeHandle of their kind.
template <SQLSMALLINT HandleType>
struct OdbcHandleTraits {
    using type = SQLHANDLE;
    static type invalid() noexcept { return SQL_NULL_HANDLE; }
    static void close(type h) noexcept { SQLFreeHandle(HandleType, h); }
};
template <SQLSMALLINT HandleType>
using OdbcHandle = unique_any<OdbcHandleTraits<HandleType>>;

// The diagnostic records of a handle as one text, one record per line (empty when there are none).
std::wstring OdbcDiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, std::wstring* firstSqlState = nullptr,
                                SQLINTEGER* firstNativeError = nullptr);
// Throws EOdbcError for a failed result code (SQL_ERROR, SQL_INVALID_HANDLE, ...); success codes pass.
void OdbcCheck(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const wchar_t* call);

// An ODBC 3 environment.
class OdbcEnvironment {
public:
    OdbcEnvironment();
    SQLHENV get() const { return FEnv.get(); }
    // Names of the installed ODBC drivers, as the driver manager lists them.
    std::vector<std::wstring> DriverNames() const;

private:
    OdbcHandle<SQL_HANDLE_ENV> FEnv;
};

// A connection handle; connected by a connection string, disconnected on destruction.
class OdbcConnection {
public:
    explicit OdbcConnection(const OdbcEnvironment& env);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // SQLDriverConnect without any prompt.
    void Connect(const std::wstring& connectionString);
    void Disconnect() noexcept;
    bool Connected() const noexcept { return FConnected; }
    SQLHDBC get() const { return FDbc.get(); }

private:
    OdbcHandle<SQL_HANDLE_DBC> FDbc;
    bool FConnected = false;
};

// How a column's value is fetched, chosen from its SQL type.
enum class OdbcValueKind { Null, Integer, Float, Text, DateTime };

struct OdbcValue {
    OdbcValueKind Kind = OdbcValueKind::Null;
    long long Integer = 0;
    double Float = 0;
    std::wstring Text;
    TDateTime DateTime = 0;
};

struct OdbcColumn {
    std::wstring Name;
    SQLSMALLINT SqlType = SQL_UNKNOWN_TYPE;
};

// A statement handle of a connection. Parameters are text values (nullopt binds NULL) given at execution,
// so their buffers live exactly as long as the call that uses them.
class OdbcStatement {
public:
    explicit OdbcStatement(const OdbcConnection& connection);

    void Prepare(const std::wstring& sql);
    void Execute(const std::vector<std::optional<std::wstring>>& parameters);
    // Number of result columns of the executed statement; 0 when it produced no result set.
    int ColumnCount() const;
    OdbcColumn Describe(int column) const;  // 1-based
    // Moves to the next row; false at the end of the result set.
    bool Fetch();
    // Reads one column of the current row (1-based), each column once, in ascending order.
    OdbcValue GetValue(int column, SQLSMALLINT sqlType);
    long long RowCount() const;
    void CloseCursor() noexcept;
    SQLHSTMT get() const { return FStmt.get(); }

private:
    OdbcHandle<SQL_HANDLE_STMT> FStmt;
};
