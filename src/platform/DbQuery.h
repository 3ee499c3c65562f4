// The database-access facility's query: lines of SQL with named parameters (":NAME"), executed on a
// DbConnection. Each named parameter becomes a real ODBC parameter marker bound as text; the SQL text
// itself is never edited with parameter values.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DbConnection.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"

// One column of the current row.
class DbField {
public:
    DbField(std::wstring name, OdbcValue value) : FName(std::move(name)), FValue(std::move(value)) {}
    const std::wstring& FieldName() const { return FName; }
    bool IsNull() const { return FValue.Kind == OdbcValueKind::Null; }
    // A null value reads as 0 or empty text. A value that does not fit a 32-bit integer, or text that is
    // not a number, throws EConvertError (never a silently truncated identifier).
    int AsInteger() const;
    long long AsLargeInt() const;
    std::wstring AsString() const;
    // Date-time values as they are; text in the ISO form "YYYY-MM-DD[ hh:mm:ss[.fff]]" is converted.
    TDateTime AsDateTime() const;

private:
    std::wstring FName;
    OdbcValue FValue;
};

// A named parameter; text or NULL (the state before a value is given).
class DbParam {
public:
    explicit DbParam(std::wstring name) : FName(std::move(name)) {}
    const std::wstring& Name() const { return FName; }
    void SetAsString(std::wstring value) { FValue = std::move(value); }
    const std::optional<std::wstring>& Value() const { return FValue; }

private:
    std::wstring FName;
    std::optional<std::wstring> FValue;
};

class DbQuery {
public:
    explicit DbQuery(DbConnection& connection);
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    // The statement, one line per item; sent as one text with CR LF after each line.
    TStringList& SQL() { return FSQL; }
    // The parameter of that name in the current statement (ASCII case ignored); throws Exception when the
    // statement has none of that name. Values given stay with their names when the statement changes.
    DbParam& ParamByName(std::wstring_view name);

    // Runs a statement that returns no rows (or whose rows are not wanted).
    void ExecSQL();
    long long RowsAffected() const { return FRowsAffected; }
    // Runs a statement that returns rows and moves to the first one. Throws Exception when it returns none.
    void Open();
    void Close() noexcept;
    bool Active() const { return FStatement != nullptr; }
    // True when there is no current row (empty result, or moved past the last row).
    bool Eof() const { return FEof; }
    void Next();

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Columns of the current row, by position (0-based) or by name (ASCII case ignored). With no current
    // row (Eof) every field is null. A closed query has no fields.
    const DbField& Fields(int index) const;
    const DbField& FieldByName(std::wstring_view name) const;

    // The statement text with every ":NAME" replaced by a marker, and the names in marker order.
    struct Prepared {
        std::wstring Text;
        std::vector<std::wstring> Names;
    };
    static Prepared PrepareText(std::wstring_view sql);

private:
    void Run();
    void ReadRow();

    DbConnection& FConnection;
    TStringList FSQL;
    std::vector<std::unique_ptr<DbParam>> FParams;
    std::unique_ptr<OdbcStatement> FStatement;
    std::vector<OdbcColumn> FColumns;
    std::vector<DbField> FFields;
    bool FEof = true;
    long long FRowsAffected = 0;
};
