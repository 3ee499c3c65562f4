/*
 * Gives the database tests their connections and short SQL helpers. A server fixture connects in
 * SetUp with settings from environment variables, and TearDown drops whatever the test registered
 * with DropLater. The SQLite fixture only fills in its settings and does not open the connection
 * itself.
 */
#include "DatabaseTestSupport.h"

#include <windows.h>

#include "rtl/Text.h"

namespace DbTest {

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    // The call returns 0 for an unset variable and the needed size, above 1024, for a value that
    // does not fit; both give empty text.
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : L"";
}

void Exec(DbConnection& connection, const std::wstring& sql) {
    DbQuery query(connection);
    query.SQL().Add(sql);
    query.ExecSQL();
}

long long ScalarInt(DbConnection& connection, const std::wstring& sql) {
    DbQuery query(connection);
    query.SQL().Add(sql);
    query.Open();
    return query.Fields(0).AsLargeInt();
}

std::wstring TestTableName(const wchar_t* suffix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::wstring result = L"t_";
    // The cast matters because isalnum is undefined for negative char values. A name such as
    // Reads/0 becomes t_reads_0.
    for (char c : name) result += static_cast<wchar_t>(isalnum(static_cast<unsigned char>(c)) ? tolower(c) : '_');
    return result + suffix;
}

std::wstring ServerTest::Setting(const wchar_t* prefix, const wchar_t* name) const {
    return Env((std::wstring(prefix) + L"_" + name).c_str());
}

void ServerTest::Connect(const wchar_t* prefix, const wchar_t* driverID) {
    // FAIL returns at once and leaves FConnection null, which TearDown checks.
    if (Setting(prefix, L"PORT").empty())
        FAIL() << Text::ToUtf8(prefix) << "_PORT is not set: this test needs the database server that "
               << "tests/services/*.sh start (./run test starts them and passes their address)";
    FConnection = std::make_unique<DbConnection>();
    auto& p = FConnection->Params();
    p.SetValue(L"DriverID", driverID);
    p.SetValue(L"Server", Setting(prefix, L"HOST"));
    p.SetValue(L"Port", Setting(prefix, L"PORT"));
    p.SetValue(L"Database", Setting(prefix, L"DATABASE"));
    p.SetValue(L"User_Name", Setting(prefix, L"USER"));
    p.SetValue(L"Password", Setting(prefix, L"PASSWORD"));
    ASSERT_NO_THROW(FConnection->Open()) << "cannot connect to the " << Text::ToUtf8(driverID) << " test server";
}

void ServerTest::TearDown() {
    if (!FConnection) return;
    // Newest first, so a table goes before an older one or a sequence it depends on; one failed
    // drop does not stop the others.
    for (auto it = FDrops.rbegin(); it != FDrops.rend(); ++it) {
        try {
            Exec(*FConnection, L"DROP " + it->Kind + L" IF EXISTS " + it->Name);
        } catch (const Exception& e) {
            ADD_FAILURE() << "cleaning up " << Text::ToUtf8(it->Name) << ": " << e.what();
        }
    }
}

// FFolder is declared before FFile and so exists when the path is built; FConnection, declared
// last, is destroyed before the folder.
SqliteTest::SqliteTest() : FFile(FFolder / L"test.db") {
    FConnection.Params().SetValue(L"DriverID", L"SQLite");
    FConnection.Params().SetValue(L"Database", FFile);
}

}  // namespace DbTest
