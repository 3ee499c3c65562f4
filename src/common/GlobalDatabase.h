// QZ.Global, database concern: next identifiers of tables and sequences and the server's clock, on a
// connection the caller owns. The product is recognised by the connection's "DriverID" parameter.
#pragma once
#include <string>

#include "platform/DbConnection.h"
#include "rtl/DateTime.h"

class TGlobalDatabase {
public:
    // Next identifier for the table: MySQL reads the auto-increment counter (nothing reserved), SQLite
    // advances the table's entry in SQLITE_SEQUENCE (reserved), PG takes the next value of the primary
    // key's sequence (reserved). 0 for any other driver.
    static int GetNextID(const std::wstring& Tabela, DbConnection& Conexao);
    // Next identifier for the column: Oracle's MAX + 1, MySQL as above. 0 for any other driver.
    static int GetNextID(const std::wstring& Tabela, const std::wstring& Coluna, DbConnection& Conexao);
    // Next value of the sequence ("Ora" and "PG" exactly as written); 0 for any other driver.
    static int GetNextIDSequence(const std::wstring& Sequence, DbConnection& Conexao);
    // The server's current date-time.
    static TDateTime GetDataBanco(DbConnection& Conexao);

    // Names that are pasted into SQL text as identifiers (Oracle's table, column and sequence) must be
    // plain: ASCII letters, digits, "_", "$" and "#", with at most one "." between a schema and a name.
    // Anything else throws Exception naming the argument. Names bound as parameters are not checked.
    static void CheckIdentifier(const std::wstring& value, const wchar_t* argumentName);
    // A sequence name pasted into a quoted SQL text (PostgreSQL's NEXTVAL('...')): letters of any script,
    // digits, "_", "$", "." and the double quote of a quoted name; a single quote, a backslash, a blank or
    // any other sign throws Exception naming the argument.
    static void CheckQuotedName(const std::wstring& value, const wchar_t* argumentName);
};
