#include "platform/DbConnection.h"

#include <windows.h>

#include "platform/Registry.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"

namespace {

// Which installed ODBC driver serves a DriverID. Windows and unixODBC register the same drivers under
// different names ("PostgreSQL Unicode(x64)" and "PostgreSQL Unicode", "MariaDB ODBC 3.1 Driver" and
// "MariaDB Unicode"), so a driver is recognised by the start of its name.
bool FitsDriverID(std::wstring_view driverID, const std::wstring& name) {
    if (Text::SameText(driverID, L"SQLite")) return Text::StartsWithNoCase(name, L"SQLite3");
    if (Text::SameText(driverID, L"PG"))
        return Text::StartsWithNoCase(name, L"PostgreSQL") && Text::FindNoCase(name, L"Unicode") != std::wstring::npos;
    if (Text::SameText(driverID, L"MySQL"))
        return Text::StartsWithNoCase(name, L"MariaDB") ||
               (Text::StartsWithNoCase(name, L"MySQL ODBC") && Text::FindNoCase(name, L"Unicode") != std::wstring::npos);
    if (Text::SameText(driverID, L"Ora")) return Text::StartsWithNoCase(name, L"Oracle");
    return false;
}

bool IsKnownDriverID(std::wstring_view driverID) {
    for (const wchar_t* known : {L"SQLite", L"PG", L"MySQL", L"Ora"})
        if (Text::SameText(driverID, known)) return true;
    return false;
}

// One key=value item of a connection string; values with separators or edge blanks go in braces.
std::wstring Item(std::wstring_view key, std::wstring_view value) {
    bool brace = value.find_first_of(L";{}=") != std::wstring_view::npos ||
                 (!value.empty() && (value.front() == L' ' || value.back() == L' '));
    std::wstring v(value);
    if (brace) v = L"{" + Text::ReplaceAll(v, L"}", L"}}") + L"}";
    return std::wstring(key) + L"=" + v + L";";
}

// Under Wine (8.x) odbc32 forwards every call to the host's unixODBC, so a driver that is not registered
// on the Windows side is a host program that opens files by their Unix path.
using WineGetUnixFileName = char* (*)(const wchar_t*);

struct ProcessHeapTraits {
    using type = char*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { HeapFree(GetProcessHeap(), 0, p); }
};

bool IsWindowsDriver(const std::wstring& driver) {
    // ODBC keeps its driver list in the process's own view.
    return RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\" + driver, RegView::ProcessOwn);
}

std::wstring DatabaseFileForDriver(const std::wstring& driver, const std::wstring& file) {
    if (file.empty() || file == L":memory:") return file;
    auto toUnix = reinterpret_cast<WineGetUnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix || IsWindowsDriver(driver)) return file;
    wchar_t full[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(file.c_str(), MAX_PATH * 4, full, nullptr);
    if (n == 0 || n >= MAX_PATH * 4) return file;
    // Wine allocates the Unix path on the process heap.
    unique_any<ProcessHeapTraits> unixPath(toUnix(full));
    if (!unixPath) return file;
    return Text::FromUtf8(unixPath.get());
}

}  // namespace

DbConnection::DbConnection() = default;
DbConnection::~DbConnection() { Close(); }

OdbcEnvironment& DbConnection::Environment() const {
    if (!FEnv) FEnv = std::make_unique<OdbcEnvironment>();
    return *FEnv;
}

std::wstring DbConnection::OdbcDriverName() const {
    std::wstring given = FParams.Values(L"ODBCDriver");
    if (!given.empty()) return given;
    std::wstring driverID = FParams.Values(L"DriverID");
    if (driverID.empty()) RAISE(Exception, L"The connection has no DriverID parameter");
    if (!IsKnownDriverID(driverID))
        RAISE(Exception, L"No ODBC driver is known for the driver identifier \"" + driverID +
                        L"\"; name one with the ODBCDriver parameter");
    for (const auto& name : Environment().DriverNames())
        if (FitsDriverID(driverID, name)) return name;
    RAISE(Exception, L"No ODBC driver for the driver identifier \"" + driverID + L"\" is installed");
}

std::wstring DbConnection::ConnectionString() const {
    const std::wstring driver = OdbcDriverName();
    const std::wstring driverID = FParams.Values(L"DriverID");
    std::wstring s = L"DRIVER={" + Text::ReplaceAll(driver, L"}", L"}}") + L"};";
    auto add = [&](std::wstring_view key, std::wstring_view param) {
        std::wstring value = FParams.Values(param);
        if (!value.empty()) s += Item(key, value);
    };
    if (Text::SameText(driverID, L"SQLite")) {
        s += Item(L"Database", DatabaseFileForDriver(driver, FParams.Values(L"Database")));
    } else if (Text::SameText(driverID, L"Ora")) {
        add(L"DBQ", L"Database");
        add(L"UID", L"User_Name");
        add(L"PWD", L"Password");
    } else {
        add(L"Server", L"Server");
        add(L"Port", L"Port");
        add(L"Database", L"Database");
        add(L"UID", L"User_Name");
        add(L"PWD", L"Password");
    }
    std::wstring advanced = FParams.Values(L"ODBCAdvanced");
    if (!advanced.empty()) s += advanced;
    return s;
}

void DbConnection::Open() {
    if (Connected()) return;
    std::wstring connectionString = ConnectionString();
    auto connection = std::make_unique<OdbcConnection>(Environment());
    connection->Connect(connectionString);
    FConnection = std::move(connection);
}

void DbConnection::Close() noexcept { FConnection.reset(); }

bool DbConnection::Connected() const noexcept { return FConnection && FConnection->Connected(); }

OdbcConnection& DbConnection::Handle() {
    Open();
    return *FConnection;
}
