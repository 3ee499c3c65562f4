// The database-access facility on real ODBC drivers: named parameters bound as real parameters, rows and
// fields, and errors that carry the driver's message.
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace DbTest;

// PrepareText needs no connection. It returns the text with a ? for each parameter, and the names
// without their colons in the order of the markers.
TEST(DbQueryText, NamedParametersBecomeMarkersOutsideQuotesAndComments) {
    struct Case {
        const wchar_t* sql;
        const wchar_t* text;
        std::vector<std::wstring> names;
    };
    // The fourth case holds colons that mark no parameter: a cast, an array slice and an
    // assignment. In the last one the open quote runs to the end of the text, so :X stays as it
    // is.
    const Case cases[] = {
        {L"SELECT * FROM T WHERE A = :A AND B=:b_2\r\n", L"SELECT * FROM T WHERE A = ? AND B=?\r\n", {L"A", L"b_2"}},
        {L"SELECT ':X', 'it''s :Y', \"a:b\", `c:d` FROM T WHERE X = :Z", L"SELECT ':X', 'it''s :Y', \"a:b\", `c:d` FROM T WHERE X = ?",
         {L"Z"}},
        {L"SELECT 1 -- :Y\r\n, :V /* :W */ FROM T", L"SELECT 1 -- :Y\r\n, ? /* :W */ FROM T", {L"V"}},
        {L"SELECT a::text, b[1:2], c := 3", L"SELECT a::text, b[1:2], c := 3", {}},
        {L"SELECT 'unterminated :X", L"SELECT 'unterminated :X", {}},
    };
    for (const auto& c : cases) {
        auto prepared = DbQuery::PrepareText(c.sql);
        EXPECT_EQ(prepared.Text, c.text) << Text::ToUtf8(c.sql);
        EXPECT_EQ(prepared.Names, c.names) << Text::ToUtf8(c.sql);
    }
}

TEST_F(SqliteTest, ParametersAreBoundAndFieldsReadByPositionAndName) {
    Exec(FConnection, L"CREATE TABLE Clientes (ID INTEGER PRIMARY KEY, NOME TEXT, SALDO REAL)");
    // The database file is where the caller named it, a Windows path, also when the driver is a host one.
    EXPECT_TRUE(FileSystem::FileExists(FFile));

    // Pasted into the statement, this would close the VALUES list and run the DROP. Bound as a
    // parameter, it must be stored and read back unchanged.
    const std::wstring hostile = L"x'); DROP TABLE Clientes; --";
    DbQuery insert(FConnection);
    insert.SQL().Add(L"INSERT INTO Clientes (ID, NOME) ");
    insert.SQL().Add(L"VALUES (:ID, :NOME)");
    // The statement says :ID, so this also checks that letter case is ignored in parameter names.
    insert.ParamByName(L"id").SetAsString(L"1");
    insert.ParamByName(L"NOME").SetAsString(L"Instalação");
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);
    // The same query object runs again with new values and unchanged SQL.
    insert.ParamByName(L"ID").SetAsString(L"2");
    insert.ParamByName(L"NOME").SetAsString(hostile);
    insert.ExecSQL();
    // SALDO is a column of the table but not a parameter of this statement, and asking for it must
    // not create one.
    EXPECT_THROW(insert.ParamByName(L"SALDO"), Exception);

    DbQuery query(FConnection);
    query.SQL().Add(L"SELECT ID, NOME, SALDO FROM Clientes WHERE ID >= :MIN ORDER BY ID");
    // The value is set as text, yet the comparison is numeric, because SQLite applies the INTEGER
    // affinity of the ID column to it.
    query.ParamByName(L"MIN").SetAsString(L"1");
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
    EXPECT_EQ(query.FieldByName(L"nome").AsString(), L"Instalação");
    // The INSERT left SALDO out. A null reads as 0 through AsInteger, so only IsNull tells it from
    // a stored zero.
    EXPECT_TRUE(query.FieldByName(L"SALDO").IsNull());
    EXPECT_EQ(query.FieldByName(L"SALDO").AsInteger(), 0);
    query.Next();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(L"NOME").AsString(), hostile);
    query.Next();
    EXPECT_TRUE(query.Eof());
    // Past the end the fields read as null, as a dataset's do.
    EXPECT_TRUE(query.Fields(0).IsNull());
    EXPECT_EQ(query.Fields(0).AsInteger(), 0);
    EXPECT_THROW(query.FieldByName(L"MISSING"), Exception);
    // The three fields are numbered 0 to 2. An index outside them is an error even past the last
    // row, where the valid ones read as null.
    EXPECT_THROW(query.Fields(3), EListError);
}

TEST_F(SqliteTest, ErrorsCarryTheDriversMessage) {
    DbQuery query(FConnection);
    query.SQL().Add(L"SELEC 1");
    try {
        query.Open();
        FAIL() << "a malformed statement ran";
    } catch (const EOdbcError& e) {
        EXPECT_NE(e.Message().find(L"syntax error"), std::wstring::npos) << e.what();
    }

    // One query object serves all the steps, so the text is cleared each time; Add would append to
    // the previous statement.
    query.SQL().Clear();
    query.SQL().Add(L"   ");
    EXPECT_THROW(query.Open(), Exception);

    query.SQL().Clear();
    query.SQL().Add(L"CREATE TABLE T (A INTEGER)");
    EXPECT_THROW(query.Open(), Exception) << "a statement without rows cannot be opened";

    query.SQL().Clear();
    // 3000000000 is above 2147483647, the largest 32-bit integer, so AsLargeInt reads it and
    // AsInteger must throw. The fraction in 41.9 is simply cut off, giving 41 and not 42.
    query.SQL().Add(L"SELECT 3000000000, 'abc', 41.9");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsLargeInt(), 3000000000LL);
    EXPECT_THROW(query.Fields(0).AsInteger(), EConvertError) << "an identifier is never truncated";
    EXPECT_THROW(query.Fields(1).AsInteger(), EConvertError);
    EXPECT_EQ(query.Fields(2).AsInteger(), 41);
}

// Compares only the start of each driver name, so whatever follows it does not matter.
TEST(DbConnectionSetup, DriverIdentifiersChooseTheirOdbcDrivers) {
    DbConnection connection;
    connection.Params().SetValue(L"DriverID", L"PG");
    EXPECT_TRUE(Text::StartsWith(connection.OdbcDriverName(), L"PostgreSQL")) << Text::ToUtf8(connection.OdbcDriverName());
    connection.Params().SetValue(L"DriverID", L"MySQL");
    EXPECT_TRUE(Text::StartsWith(connection.OdbcDriverName(), L"MariaDB")) << Text::ToUtf8(connection.OdbcDriverName());
    connection.Params().SetValue(L"DriverID", L"SQLite");
    EXPECT_TRUE(Text::StartsWith(connection.OdbcDriverName(), L"SQLite3")) << Text::ToUtf8(connection.OdbcDriverName());

    // Setting an unknown or empty identifier raises nothing; the error comes from Open, and the
    // connection stays closed.
    connection.Params().SetValue(L"DriverID", L"FB");
    EXPECT_THROW(connection.Open(), Exception);
    EXPECT_FALSE(connection.Connected());
    connection.Params().SetValue(L"DriverID", L"");
    EXPECT_THROW(connection.Open(), Exception);
}

TEST_F(PgTest, AWrongPasswordFailsWithTheServersMessage) {
    DbConnection other;
    // Copies the settings that FConnection has already connected with and then changes only the
    // password, so nothing else can explain the failure.
    other.Params().SetText(FConnection->Params().Text());
    other.Params().SetValue(L"Password", L"not-the-password");
    try {
        other.Open();
        FAIL() << "connected with a wrong password";
    } catch (const EOdbcError& e) {
        EXPECT_NE(e.Message().find(L"password authentication failed"), std::wstring::npos) << e.what();
    }
}

TEST_F(MyTest, TextParametersAndDateTimesRoundTrip) {
    DbQuery query(*FConnection);
    // :A occurs twice but is set once, so both markers must receive the value. CHAR_LENGTH counts
    // characters: ação has 4 in 6 UTF-8 bytes, and a result of 6 would mean the server took each
    // byte for a character.
    query.SQL().Add(L"SELECT :A AS A, CAST('2024-02-29 13:45:10' AS DATETIME) AS D, CHAR_LENGTH(:A) AS N");
    query.ParamByName(L"A").SetAsString(L"ação");
    query.Open();
    EXPECT_EQ(query.FieldByName(L"A").AsString(), L"ação");
    EXPECT_EQ(query.FieldByName(L"N").AsInteger(), 4);
    // A date and a time are parts of one number, so the expected value is their sum; 29 February
    // also covers a leap day.
    EXPECT_DOUBLE_EQ(query.FieldByName(L"D").AsDateTime(),
                     DateTime::EncodeDate(2024, 2, 29) + DateTime::EncodeTime(13, 45, 10, 0));
}
