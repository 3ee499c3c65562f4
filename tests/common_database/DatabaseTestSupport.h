// Connections to the test databases: SQLite files in a temporary folder, and the PostgreSQL and MariaDB
// servers that tests/services/*.sh start on loopback (their address comes through QZ_PG_* and QZ_MY_*).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/DbConnection.h"
#include "platform/DbQuery.h"

namespace DbTest {

// Value of an environment variable, empty when unset.
std::wstring Env(const wchar_t* name);

// Runs one statement that returns no rows.
void Exec(DbConnection& connection, const std::wstring& sql);
// First column of the first row of a query.
long long ScalarInt(DbConnection& connection, const std::wstring& sql);

// Name of the running test, lower-cased and fit for a table name.
std::wstring TestTableName(const wchar_t* suffix = L"");

// Base of the server fixtures: SetUp fails the test (it never skips it) when the server's settings are
// missing, so a run without the servers is visibly incomplete.
class ServerTest : public ::testing::Test {
protected:
    // Prefix "QZ_PG" or "QZ_MY"; driverID as the connection's DriverID.
    void Connect(const wchar_t* prefix, const wchar_t* driverID);
    // Drops the tables and sequences named with DropLater when the test ends.
    void DropLater(std::wstring kind, std::wstring name) { FDrops.push_back({std::move(kind), std::move(name)}); }
    void TearDown() override;
    std::wstring Setting(const wchar_t* prefix, const wchar_t* name) const;

    std::unique_ptr<DbConnection> FConnection;

private:
    struct Drop {
        std::wstring Kind, Name;
    };
    std::vector<Drop> FDrops;
};

class PgTest : public ServerTest {
protected:
    void SetUp() override { Connect(L"QZ_PG", L"PG"); }
};

class MyTest : public ServerTest {
protected:
    void SetUp() override { Connect(L"QZ_MY", L"MySQL"); }
};

class SqliteTest : public ::testing::Test {
protected:
    SqliteTest();
    TestSupport::TempFolder FFolder{L"qzdb"};
    std::wstring FFile;
    DbConnection FConnection;
};

}  // namespace DbTest
