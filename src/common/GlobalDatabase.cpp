#include "common/GlobalDatabase.h"

#include <windows.h>

#include "platform/DbQuery.h"
#include "rtl/Text.h"

namespace {

// Every failure leaves the routines as a new base error that names the class the routine belongs to.
template <typename F>
auto Guarded(F&& work) {
    try {
        return work();
    } catch (const Exception& e) {
        RAISE(Exception, L"\rMensagem da Classe TGlobal: " + e.Message());
    }
}

struct QualifiedTable {
    std::wstring Schema;
    std::wstring Table;
};

// "schema.table" gives both parts lower-cased (the table part at most 50 characters); a bare table name
// takes the connection's database as its schema and stays as written.
QualifiedTable SplitTable(const std::wstring& tabela, const DbConnection& conexao) {
    size_t dot = tabela.find(L'.');
    if (dot == std::wstring::npos) return {conexao.Params().Values(L"Database"), tabela};
    return {Text::LowerCaseAscii(tabela.substr(0, dot)), Text::LowerCaseAscii(tabela.substr(dot + 1, 50))};
}

std::wstring DriverID(const DbConnection& conexao) { return conexao.Params().Values(L"DriverID"); }

int MySqlNextID(const QualifiedTable& t, DbConnection& conexao) {
    DbQuery query(conexao);
    query.SQL().Add(L"SELECT AUTO_INCREMENT FROM INFORMATION_SCHEMA.TABLES ");
    query.SQL().Add(L" WHERE 1 = 1 ");
    query.SQL().Add(L"   AND TABLE_NAME = :TABLE_NAME ");
    query.SQL().Add(L"   AND TABLE_SCHEMA = :TABLE_SCHEMA ");
    query.ParamByName(L"TABLE_SCHEMA").SetAsString(t.Schema);
    query.ParamByName(L"TABLE_NAME").SetAsString(t.Table);
    query.Open();
    int result = query.Fields(0).AsInteger();
    return result == 0 ? 1 : result;
}

}  // namespace

void TGlobalDatabase::CheckQuotedName(const std::wstring& value, const wchar_t* argumentName) {
    // Letters and digits of any script, told apart by the system's character types. Signs outside ASCII are
    // refused: a code page conversion on the way to the server could map one onto a quote.
    auto allowed = [](wchar_t c) {
        if (c == L'_' || c == L'$' || c == L'.' || c == L'"') return true;
        if (c < 0x80) return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        WORD type = 0;
        return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & (C1_ALPHA | C1_DIGIT)) != 0;
    };
    bool ok = !value.empty();
    for (wchar_t c : value)
        if (!allowed(c)) ok = false;
    if (!ok)
        RAISE(Exception, L"Nome inválido em " + std::wstring(argumentName) + L": \"" + value +
                        L"\" (aceitos apenas letras, dígitos, \"_\", \"$\", \".\" e aspas duplas)");
}

void TGlobalDatabase::CheckIdentifier(const std::wstring& value, const wchar_t* argumentName) {
    // ASCII only: some conversions map non-ASCII letters onto quotes (best-fit code page mappings).
    auto plain = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
               c == L'$' || c == L'#';
    };
    size_t dot = value.find(L'.');
    bool ok = !value.empty() && value.find(L'.', dot == std::wstring::npos ? value.size() : dot + 1) == std::wstring::npos &&
              dot != 0 && dot != value.size() - 1;
    for (wchar_t c : value)
        if (c != L'.' && !plain(c)) ok = false;
    if (!ok)
        RAISE(Exception, L"Identificador inválido em " + std::wstring(argumentName) + L": \"" + value +
                        L"\" (aceitos apenas letras, dígitos, \"_\", \"$\" e \"#\", com no máximo um \".\" entre o "
                        L"esquema e o nome)");
}

int TGlobalDatabase::GetNextID(const std::wstring& Tabela, DbConnection& Conexao) {
    return Guarded([&] {
        // Every statement of this routine binds the table's name as a parameter.
        const std::wstring driver = Text::UpperCaseAscii(DriverID(Conexao));
        const QualifiedTable t = SplitTable(Tabela, Conexao);
        int result = 0;
        if (driver == L"MYSQL") {
            result = MySqlNextID(t, Conexao);
        } else if (driver == L"SQLITE") {
            // The increment stays in the database: the value returned is reserved for the caller.
            DbQuery query(Conexao);
            query.SQL().Add(L"UPDATE SQLITE_SEQUENCE SET SEQ = SEQ + 1");
            query.SQL().Add(L" WHERE 1 = 1 ");
            query.SQL().Add(L"   AND UPPER(NAME) = :TABLE_NAME ");
            query.ParamByName(L"TABLE_NAME").SetAsString(Text::UpperCaseAscii(t.Table));
            query.ExecSQL();
            query.SQL().Clear();
            query.SQL().Add(L"SELECT SEQ FROM SQLITE_SEQUENCE ");
            query.SQL().Add(L" WHERE 1 = 1 ");
            query.SQL().Add(L"   AND UPPER(NAME) = :TABLE_NAME ");
            query.ParamByName(L"TABLE_NAME").SetAsString(Text::UpperCaseAscii(t.Table));
            query.Open();
            result = query.Fields(0).AsInteger();
            if (result == 0) result = 1;
        } else if (driver == L"PG") {
            // The primary key's serial sequence is named table_column_seq. With "schema.table" the table is the
            // one of that schema and the sequence is named with the schema, so a table of the same name in
            // another schema is never touched; a bare name means the table the search path finds.
            const bool qualified = Tabela.find(L'.') != std::wstring::npos;
            std::wstring sequence;
            {
                DbQuery query(Conexao);
                if (qualified)
                    query.SQL().Add(L"SELECT CONCAT(N.NSPNAME,'.',C.RELNAME,'_',A.ATTNAME,'_seq') AS SEQ ");
                else
                    query.SQL().Add(L"SELECT CONCAT(C.RELNAME,'_',A.ATTNAME,'_seq') AS SEQ ");
                query.SQL().Add(L"  FROM PG_CLASS C, ");
                query.SQL().Add(L"       PG_ATTRIBUTE A, ");
                if (qualified) query.SQL().Add(L"       PG_NAMESPACE N, ");
                query.SQL().Add(L"       PG_INDEX I ");
                query.SQL().Add(L" WHERE C.OID = A.ATTRELID ");
                query.SQL().Add(L"   AND C.OID = I.INDRELID ");
                query.SQL().Add(L"   AND I.INDKEY[0] = A.ATTNUM ");
                query.SQL().Add(L"   AND I.INDISPRIMARY = 't' ");
                query.SQL().Add(L"   AND C.RELNAME = :TABLE_NAME ");
                if (qualified) {
                    query.SQL().Add(L"   AND N.OID = C.RELNAMESPACE ");
                    query.SQL().Add(L"   AND N.NSPNAME = :TABLE_SCHEMA ");
                    query.ParamByName(L"TABLE_SCHEMA").SetAsString(t.Schema);
                } else {
                    query.SQL().Add(L"   AND PG_TABLE_IS_VISIBLE(C.OID) ");
                }
                query.ParamByName(L"TABLE_NAME").SetAsString(Text::LowerCaseAscii(t.Table));
                query.Open();
                sequence = query.FieldByName(L"SEQ").AsString();
            }
            result = GetNextIDSequence(sequence, Conexao);
        }
        return result;
    });
}

int TGlobalDatabase::GetNextID(const std::wstring& Tabela, const std::wstring& Coluna, DbConnection& Conexao) {
    return Guarded([&] {
        const std::wstring driver = Text::UpperCaseAscii(DriverID(Conexao));
        int result = 0;
        if (driver == L"ORA") {
            // Oracle's statement is built from the names; MySQL's binds the table and ignores the column.
            CheckIdentifier(Tabela, L"Tabela");
            CheckIdentifier(Coluna, L"Coluna");
            DbQuery query(Conexao);
            query.SQL().Add(L"SELECT NVL(MAX(" + Coluna + L"),0)+1  FROM " + Tabela + L" ");
            query.Open();
            result = query.Fields(0).AsInteger();
            if (result == 0) result = 1;
        } else if (driver == L"MYSQL") {
            result = MySqlNextID(SplitTable(Tabela, Conexao), Conexao);
        }
        return result;
    });
}

int TGlobalDatabase::GetNextIDSequence(const std::wstring& Sequence, DbConnection& Conexao) {
    // Making the query and binding it to the connection happen outside the guarded part.
    DbQuery query(Conexao);
    return Guarded([&] {
        const std::wstring driver = DriverID(Conexao);  // compared as stored, letter case included
        if (driver == L"Ora") {
            CheckIdentifier(Sequence, L"Sequence");
            query.SQL().Add(L"SELECT " + Sequence + L".NEXTVAL FROM DUAL ");
        } else if (driver == L"PG") {
            CheckQuotedName(Sequence, L"Sequence");
            query.SQL().Add(L"SELECT NEXTVAL('" + Sequence + L"') ");
        } else {
            return 0;
        }
        query.Open();
        return query.Fields(0).AsInteger();
    });
}

TDateTime TGlobalDatabase::GetDataBanco(DbConnection& Conexao) {
    return Guarded([&] {
        const std::wstring driver = Text::UpperCaseAscii(DriverID(Conexao));
        DbQuery query(Conexao);
        if (driver == L"MYSQL")
            query.SQL().Add(L"SELECT SYSDATE() FROM DUAL");
        else if (driver == L"ORA")
            query.SQL().Add(L"SELECT SYSDATE FROM DUAL");
        else if (driver == L"PG")
            query.SQL().Add(L"SELECT CURRENT_TIMESTAMP");
        // Any other driver leaves the statement empty, and opening it fails.
        query.Open();
        return query.Fields(0).AsDateTime();
    });
}
