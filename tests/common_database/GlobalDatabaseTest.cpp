// TGlobal's identifier and server-date routines on real databases.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "DatabaseTestSupport.h"
#include "common/QZGlobal.h"
#include "rtl/Text.h"

using namespace DbTest;

namespace {

const std::wstring Wrap = L"\rMensagem da Classe TGlobal: ";

// Runs work, which must fail with a base Exception whose message begins with prefix; returns the message.
template <typename F>
std::wstring FailureOf(F&& work, const std::wstring& prefix = Wrap) {
    try {
        work();
    } catch (const Exception& e) {
        EXPECT_TRUE(Text::StartsWith(e.Message(), prefix)) << e.what();
        EXPECT_EQ(typeid(e), typeid(Exception)) << "the caught error's class is not kept";
        return e.Message();
    }
    ADD_FAILURE() << "no error";
    return L"";
}

// Server clock against the workstation's: the servers run on this machine, so a few minutes cover any skew.
void ExpectNearNow(TDateTime serverNow) {
    EXPECT_LT(std::fabs(serverNow - DateTime::Now()), 5.0 / (24 * 60)) << "server date " << serverNow;
}

}  // namespace

// ---- identifiers pasted into SQL text -------------------------------------------------------------

TEST(GlobalDatabaseNames, NamesPastedIntoTheStatementAreCheckedBeforeAnyStatement) {
    for (const wchar_t* good : {L"pedidos", L"qz.Pedidos", L"T$1", L"A#b", L"_x9"})
        EXPECT_NO_THROW(TGlobal::CheckIdentifier(good, L"Tabela")) << Text::ToUtf8(good);

    // Oracle's statements are built from the table, the column and the sequence.
    DbConnection ora;
    ora.Params().SetValue(L"DriverID", L"Ora");
    std::vector<std::wstring> statements;
    ora.OnStatement = [&](const std::wstring& sql) { statements.push_back(sql); };
    const wchar_t* bad[] = {L"",     L"a.b.c", L".a",     L"a.",    L"a b",  L"t;DROP TABLE x", L"t'",
                            L"t)--", L"ação",  L"a-b",    L"t\"x\"", L"x\r", L"NEXTVAL('s')",   L"a..b"};
    for (const wchar_t* b : bad) {
        std::wstring table = FailureOf([&] { TGlobal::GetNextID(b, L"ID", ora); });
        EXPECT_NE(table.find(L"Identificador inválido em Tabela"), std::wstring::npos) << Text::ToUtf8(table);
        std::wstring column = FailureOf([&] { TGlobal::GetNextID(L"pedidos", b, ora); });
        EXPECT_NE(column.find(L"Identificador inválido em Coluna"), std::wstring::npos) << Text::ToUtf8(column);
        std::wstring sequence = FailureOf([&] { TGlobal::GetNextIDSequence(b, ora); });
        EXPECT_NE(sequence.find(L"Identificador inválido em Sequence"), std::wstring::npos) << Text::ToUtf8(sequence);
    }

    // PostgreSQL's sequence goes inside a quoted text: letters of any script pass, quotes and other signs do not
    // (U+FF07 is a full-width apostrophe, which a code page conversion may turn into a quote).
    DbConnection pg;
    pg.Params().SetValue(L"DriverID", L"PG");
    pg.OnStatement = [&](const std::wstring& sql) { statements.push_back(sql); };
    for (const wchar_t* good : {L"situação_id_seq", L"qz.pedidos_id_seq", L"\"Pedidos_ID_seq\"", L"t$1"})
        EXPECT_NO_THROW(TGlobal::CheckQuotedName(good, L"Sequence")) << Text::ToUtf8(good);
    for (const wchar_t* b : {L"", L"s'); DROP TABLE x; --", L"a\\b", L"a b", L"a;b", L"x\r", L"s\uFF07", L"a-b"}) {
        std::wstring sequence = FailureOf([&] { TGlobal::GetNextIDSequence(b, pg); });
        EXPECT_NE(sequence.find(L"Nome inválido em Sequence"), std::wstring::npos) << Text::ToUtf8(sequence);
    }
    EXPECT_TRUE(statements.empty()) << "a statement ran before the name was checked";
    EXPECT_FALSE(ora.Connected());
    EXPECT_FALSE(pg.Connected());
}

// ---- SQLite -----------------------------------------------------------------------------------------

TEST_F(SqliteTest, NextIdAdvancesAndReservesTheSequenceEntry) {
    Exec(FConnection, L"CREATE TABLE Pedidos (ID INTEGER PRIMARY KEY AUTOINCREMENT, NOME TEXT)");
    Exec(FConnection, L"CREATE TABLE Itens (ID INTEGER PRIMARY KEY AUTOINCREMENT, NOME TEXT)");
    Exec(FConnection, L"INSERT INTO Pedidos (ID, NOME) VALUES (7, 'sete')");
    ASSERT_EQ(ScalarInt(FConnection, L"SELECT SEQ FROM SQLITE_SEQUENCE WHERE NAME = 'Pedidos'"), 7);

    // The table is matched upper-cased, whatever case the caller writes.
    EXPECT_EQ(TGlobal::GetNextID(L"Pedidos", FConnection), 8);
    EXPECT_EQ(TGlobal::GetNextID(L"PEDIDOS", FConnection), 9);
    EXPECT_EQ(ScalarInt(FConnection, L"SELECT SEQ FROM SQLITE_SEQUENCE WHERE NAME = 'Pedidos'"), 9)
        << "the increments stay in the database";
    // A schema in front is split off; the table part still matches.
    EXPECT_EQ(TGlobal::GetNextID(L"main.Pedidos", FConnection), 10);

    // A table that never received a row has no entry: nothing is updated and the answer is 1.
    EXPECT_EQ(TGlobal::GetNextID(L"Itens", FConnection), 1);
    EXPECT_EQ(TGlobal::GetNextID(L"Itens", FConnection), 1);
    EXPECT_EQ(ScalarInt(FConnection, L"SELECT COUNT(*) FROM SQLITE_SEQUENCE WHERE NAME = 'Itens'"), 0);
}

TEST_F(SqliteTest, TableNamesAreBoundSoAnyNameIsLookedUp) {
    Exec(FConnection, L"CREATE TABLE \"situação\" (ID INTEGER PRIMARY KEY AUTOINCREMENT)");
    Exec(FConnection, L"INSERT INTO \"situação\" (ID) VALUES (3)");
    EXPECT_EQ(TGlobal::GetNextID(L"situação", FConnection), 4);
    // Names no table has are looked up like any other and answer 1, whatever signs they hold.
    for (const wchar_t* name : {L"t'x", L"a b", L"t;DROP TABLE x", L"x)--"})
        EXPECT_EQ(TGlobal::GetNextID(name, FConnection), 1) << Text::ToUtf8(name);
    EXPECT_EQ(ScalarInt(FConnection, L"SELECT COUNT(*) FROM SQLITE_SEQUENCE"), 1);
}

TEST_F(SqliteTest, RoutinesThatDoNotKnowSQLiteAnswerZeroOrFail) {
    std::vector<std::wstring> statements;
    FConnection.OnStatement = [&](const std::wstring& sql) { statements.push_back(sql); };
    EXPECT_EQ(TGlobal::GetNextID(L"Pedidos", L"ID", FConnection), 0);
    EXPECT_EQ(TGlobal::GetNextIDSequence(L"pedidos_seq", FConnection), 0);
    EXPECT_TRUE(statements.empty());
    // GetDataBanco builds no statement for SQLite, and opening the empty statement fails.
    FailureOf([&] { TGlobal::GetDataBanco(FConnection); });
}

TEST_F(SqliteTest, AMissingSequenceTableFailsWrapped) {
    // No AUTOINCREMENT table yet, so SQLITE_SEQUENCE does not exist and the driver's error comes wrapped.
    std::wstring message = FailureOf([&] { TGlobal::GetNextID(L"Pedidos", FConnection); });
    EXPECT_NE(message.find(L"SQLITE_SEQUENCE"), std::wstring::npos) << Text::ToUtf8(message);
}

TEST(GlobalDatabaseUnknownDriver, IdentifierRoutinesAnswerZeroAndTheDateFails) {
    for (const wchar_t* driver : {L"FB", L"MSSQL", L""}) {
        DbConnection connection;
        connection.Params().SetValue(L"DriverID", driver);
        connection.Params().SetValue(L"Database", L"qz");
        EXPECT_EQ(TGlobal::GetNextID(L"Pedidos", connection), 0);
        EXPECT_EQ(TGlobal::GetNextID(L"Pedidos", L"ID", connection), 0);
        EXPECT_EQ(TGlobal::GetNextIDSequence(L"pedidos_id_seq", connection), 0);
        EXPECT_FALSE(connection.Connected());
        FailureOf([&] { TGlobal::GetDataBanco(connection); });
    }
}

// ---- MariaDB (DriverID "MySQL") -----------------------------------------------------------------

TEST_F(MyTest, NextIdReadsTheAutoIncrementCounterWithoutReserving) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (ID INT AUTO_INCREMENT PRIMARY KEY, NOME VARCHAR(20))");
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 1);
    Exec(*FConnection, L"INSERT INTO " + table + L" (ID, NOME) VALUES (41, 'a')");
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 42);
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 42) << "nothing is reserved";
    // The form with a column reads the same counter; the column is not used.
    EXPECT_EQ(TGlobal::GetNextID(table, L"NOME", *FConnection), 42);
}

TEST_F(MyTest, TablesWithoutCounterOrMissingAnswerOne) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (ID INT PRIMARY KEY, NOME VARCHAR(20))");
    Exec(*FConnection, L"INSERT INTO " + table + L" VALUES (5, 'cinco')");
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 1);
    EXPECT_EQ(TGlobal::GetNextID(table + L"_missing", *FConnection), 1);
    EXPECT_EQ(TGlobal::GetNextID(table + L"_missing", L"ID", *FConnection), 1);
}

TEST_F(MyTest, SchemaDotTableIsLowerCasedAndOverridesTheConnectionsDatabase) {
    const std::wstring table = L"t_schema_split";  // the table part is cut at 50 characters
    const std::wstring other = Setting(L"QZ_MY", L"OTHER_DATABASE");
    ASSERT_FALSE(other.empty()) << "QZ_MY_OTHER_DATABASE is not set";
    DropLater(L"TABLE", table);
    DropLater(L"TABLE", other + L"." + table);
    // The same table name in both schemas, with different counters.
    Exec(*FConnection, L"CREATE TABLE " + table + L" (ID INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 7");
    Exec(*FConnection, L"CREATE TABLE " + other + L"." + table + L" (ID INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 500");

    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 7);
    const std::wstring mixed = Text::UpperCaseAscii(other.substr(0, 4)) + other.substr(4) + L"." + Text::UpperCaseAscii(table);
    EXPECT_EQ(TGlobal::GetNextID(mixed, *FConnection), 500) << Text::ToUtf8(mixed);
    EXPECT_EQ(TGlobal::GetNextID(mixed, L"ID", *FConnection), 500);
}

TEST_F(MyTest, ServerDate) {
    ExpectNearNow(TGlobal::GetDataBanco(*FConnection));
    // The comparison ignores the letter case of the driver identifier.
    FConnection->Params().SetValue(L"DriverID", L"mysql");
    ExpectNearNow(TGlobal::GetDataBanco(*FConnection));
    EXPECT_EQ(TGlobal::GetNextIDSequence(L"s", *FConnection), 0);
}

// ---- PostgreSQL -------------------------------------------------------------------------------------

TEST_F(PgTest, NextIdConsumesThePrimaryKeysSerialSequence) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (id SERIAL PRIMARY KEY, nome TEXT)");
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 1);
    // Upper or mixed case in the call: the table is looked up lower-cased.
    EXPECT_EQ(TGlobal::GetNextID(Text::UpperCaseAscii(table), *FConnection), 2);
    EXPECT_EQ(TGlobal::GetNextID(L"public." + table, *FConnection), 3);
    EXPECT_EQ(TGlobal::GetNextIDSequence(table + L"_id_seq", *FConnection), 4);
    // Those values are consumed: the next insert takes the one after them.
    Exec(*FConnection, L"INSERT INTO " + table + L" (nome) VALUES ('x')");
    EXPECT_EQ(ScalarInt(*FConnection, L"SELECT MAX(id) FROM " + table), 5);
    // The other two identifier routines do not know PostgreSQL.
    EXPECT_EQ(TGlobal::GetNextID(table, L"id", *FConnection), 0);
}

TEST_F(PgTest, SchemaDotTableAdvancesOnlyThatSchemasSequence) {
    const std::wstring table = TestTableName(), first = table + L"_s1", second = table + L"_s2";
    DropLater(L"SCHEMA", first + L" CASCADE");
    DropLater(L"SCHEMA", second + L" CASCADE");
    // The same table in two schemas, their sequences at different values.
    for (const std::wstring& schema : {first, second}) {
        Exec(*FConnection, L"CREATE SCHEMA " + schema);
        Exec(*FConnection, L"CREATE TABLE " + schema + L".pedidos (id SERIAL PRIMARY KEY, nome TEXT)");
    }
    ScalarInt(*FConnection, L"SELECT SETVAL('" + first + L".pedidos_id_seq', 100)");
    ScalarInt(*FConnection, L"SELECT SETVAL('" + second + L".pedidos_id_seq', 500)");

    EXPECT_EQ(TGlobal::GetNextID(first + L".pedidos", *FConnection), 101);
    EXPECT_EQ(TGlobal::GetNextID(Text::UpperCaseAscii(second) + L".PEDIDOS", *FConnection), 501);
    EXPECT_EQ(TGlobal::GetNextID(first + L".pedidos", *FConnection), 102);
    EXPECT_EQ(ScalarInt(*FConnection, L"SELECT LAST_VALUE FROM " + first + L".pedidos_id_seq"), 102);
    EXPECT_EQ(ScalarInt(*FConnection, L"SELECT LAST_VALUE FROM " + second + L".pedidos_id_seq"), 501);
    // A schema without that table: no sequence is found, and none is advanced.
    FailureOf([&] { TGlobal::GetNextID(L"public.pedidos", *FConnection); }, Wrap + Wrap);
    EXPECT_EQ(ScalarInt(*FConnection, L"SELECT LAST_VALUE FROM " + first + L".pedidos_id_seq"), 102);

    // A bare name is the table the search path finds.
    Exec(*FConnection, L"SET search_path TO " + second);
    EXPECT_EQ(TGlobal::GetNextID(L"pedidos", *FConnection), 502);
    Exec(*FConnection, L"SET search_path TO " + first);
    EXPECT_EQ(TGlobal::GetNextID(L"pedidos", *FConnection), 103);
    Exec(*FConnection, L"SET search_path TO DEFAULT");
}

TEST_F(PgTest, ATableNameOutsideAsciiReachesItsSequence) {
    const std::wstring table = TestTableName(L"_situação");
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (id SERIAL PRIMARY KEY)");
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 1);
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 2);
}

TEST_F(PgTest, ATableWithoutPrimaryKeyFailsWrappedTwice) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (id SERIAL, nome TEXT)");
    FailureOf([&] { TGlobal::GetNextID(table, *FConnection); }, Wrap + Wrap);
    FailureOf([&] { TGlobal::GetNextID(table + L"_missing", *FConnection); }, Wrap + Wrap);
    // A sequence that does not exist: the server's message, wrapped once.
    std::wstring message = FailureOf([&] { TGlobal::GetNextIDSequence(table + L"_nothing_seq", *FConnection); });
    EXPECT_FALSE(Text::StartsWith(message, Wrap + Wrap));
    EXPECT_NE(message.find(L"does not exist"), std::wstring::npos) << Text::ToUtf8(message);
}

TEST_F(PgTest, SequenceDriverIsComparedAsWritten) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (id SERIAL PRIMARY KEY)");
    FConnection->Params().SetValue(L"DriverID", L"pg");
    // GetNextID upper-cases the identifier and still reaches the sequence; GetNextIDSequence does not.
    EXPECT_EQ(TGlobal::GetNextIDSequence(table + L"_id_seq", *FConnection), 0);
    EXPECT_EQ(TGlobal::GetNextID(table, *FConnection), 0) << "its sequence call answers 0 for \"pg\"";
    FConnection->Params().SetValue(L"DriverID", L"PG");
    EXPECT_EQ(TGlobal::GetNextIDSequence(table + L"_id_seq", *FConnection), 1) << "nothing was consumed before";
}

TEST_F(PgTest, ServerDate) { ExpectNearNow(TGlobal::GetDataBanco(*FConnection)); }

// ---- Oracle ("Ora") ---------------------------------------------------------------------------------
// No Oracle server runs here: the statements are checked as built. MariaDB in its Oracle mode accepts the
// same texts (NVL, SYSDATE without parentheses, seq.NEXTVAL, DUAL), so they also run there, which checks
// how the answers are read; it says nothing about Oracle itself.

class OraStatementsTest : public MyTest {
protected:
    void SetUp() override {
        MyTest::SetUp();
        if (HasFatalFailure()) return;
        FOra.Params().SetValue(L"DriverID", L"Ora");
        FOra.Params().SetValue(L"ODBCDriver", FConnection->OdbcDriverName());
        FOra.Params().SetValue(L"ODBCAdvanced", L"Server=" + Setting(L"QZ_MY", L"HOST") + L";Port=" + Setting(L"QZ_MY", L"PORT") +
                                                    L";Database=" + Setting(L"QZ_MY", L"DATABASE") + L";UID=" +
                                                    Setting(L"QZ_MY", L"USER") + L";PWD=" + Setting(L"QZ_MY", L"PASSWORD") +
                                                    L";InitStmt={SET sql_mode=ORACLE};");
        FOra.OnStatement = [this](const std::wstring& sql) { FStatements.push_back(sql); };
    }
    DbConnection FOra;
    std::vector<std::wstring> FStatements;
};

TEST_F(OraStatementsTest, NextIdOfAColumn) {
    const std::wstring table = TestTableName();
    DropLater(L"TABLE", table);
    Exec(*FConnection, L"CREATE TABLE " + table + L" (CODIGO INT)");
    const std::wstring qualified = Setting(L"QZ_MY", L"DATABASE") + L"." + table;
    // Written in lower case, the identifier is still recognised by this routine.
    FOra.Params().SetValue(L"DriverID", L"ora");
    EXPECT_EQ(TGlobal::GetNextID(qualified, L"CODIGO", FOra), 1) << "an empty table answers 1";
    Exec(*FConnection, L"INSERT INTO " + table + L" VALUES (41)");
    EXPECT_EQ(TGlobal::GetNextID(qualified, L"CODIGO", FOra), 42);
    ASSERT_EQ(FStatements.size(), 2u);
    EXPECT_EQ(FStatements[0], L"SELECT NVL(MAX(CODIGO),0)+1  FROM " + qualified + L" \r\n");
    // The form with only a table does not know Oracle.
    EXPECT_EQ(TGlobal::GetNextID(qualified, FOra), 0);
    EXPECT_EQ(FStatements.size(), 2u);
}

TEST_F(OraStatementsTest, SequenceAndServerDate) {
    const std::wstring sequence = TestTableName(L"_seq");
    DropLater(L"SEQUENCE", sequence);
    Exec(*FConnection, L"CREATE SEQUENCE " + sequence + L" START WITH 30");
    EXPECT_EQ(TGlobal::GetNextIDSequence(sequence, FOra), 30);
    EXPECT_EQ(TGlobal::GetNextIDSequence(sequence, FOra), 31);
    ExpectNearNow(TGlobal::GetDataBanco(FOra));
    ASSERT_EQ(FStatements.size(), 3u);
    EXPECT_EQ(FStatements[0], L"SELECT " + sequence + L".NEXTVAL FROM DUAL \r\n");
    EXPECT_EQ(FStatements[2], L"SELECT SYSDATE FROM DUAL\r\n");

    // "ora" in lower case: GetDataBanco still knows it, GetNextIDSequence answers 0 without a statement.
    FOra.Params().SetValue(L"DriverID", L"ora");
    EXPECT_EQ(TGlobal::GetNextIDSequence(sequence, FOra), 0);
    ExpectNearNow(TGlobal::GetDataBanco(FOra));
    ASSERT_EQ(FStatements.size(), 4u);
    EXPECT_EQ(FStatements[3], L"SELECT SYSDATE FROM DUAL\r\n");
    EXPECT_EQ(ScalarInt(*FConnection, L"SELECT NEXTVAL(" + sequence + L")"), 32) << "the lower-case call consumed nothing";
}
