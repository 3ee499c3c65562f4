// The database-access facility's connection: named definition parameters in the FireDAC manner, mapped
// onto an ODBC connection string.
//
// Definition parameters (names compared without regard to ASCII case):
//   DriverID      "SQLite", "PG", "MySQL" or "Ora"; picks the ODBC driver and the connection-string keys
//   Database      database (PG, MySQL), database file (SQLite) or net service name (Ora)
//   Server, Port  host and port of a server
//   User_Name, Password
//   ODBCDriver    an installed ODBC driver's name; overrides the driver chosen from DriverID
//   ODBCAdvanced  further "key=value;key=value" text appended to the connection string as it stands
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Odbc.h"
#include "rtl/StringList.h"

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // The definition parameters as name=value lines; changes take effect at the next Open.
    TStringList& Params() { return FParams; }
    const TStringList& Params() const { return FParams; }

    // Connects with the current parameters; no effect when already connected.
    void Open();
    void Close() noexcept;
    bool Connected() const noexcept;

    // Sees the text of every statement just before it goes to the driver (a statement monitor).
    std::function<void(const std::wstring&)> OnStatement;

    // The ODBC driver the parameters select: ODBCDriver when given, otherwise the first installed driver
    // that fits DriverID. Throws Exception when none fits.
    std::wstring OdbcDriverName() const;
    // The full ODBC connection string (holds the password: not for messages or logs).
    std::wstring ConnectionString() const;

    // The ODBC connection, connected on demand (queries open their connection as FireDAC's do).
    OdbcConnection& Handle();

private:
    OdbcEnvironment& Environment() const;

    TStringList FParams;
    mutable std::unique_ptr<OdbcEnvironment> FEnv;
    std::unique_ptr<OdbcConnection> FConnection;
};
