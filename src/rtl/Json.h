// JSON (RFC 8259) values, read from and written as UTF-8 text: the small record files the program keeps for
// itself, which people may read and which other tools may process.
//
// Strings are UTF-16 in memory. A code unit that is not part of a valid surrogate pair is written as a \u
// escape, so every std::wstring, well formed or not, comes back unchanged. Numbers keep whole values exactly
// (64-bit); others are doubles. An object keeps its members in the order they were added.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Exception.h"

// Text that is not JSON, or a value of another kind than the reader asked for. The message says where.
class EJsonError : public Exception {
public:
    using Exception::Exception;
};

class TJsonValue {
public:
    enum class TKind { jkNull, jkBool, jkNumber, jkString, jkArray, jkObject };
    using TMember = std::pair<std::wstring, TJsonValue>;

    TJsonValue() = default;  // null
    TJsonValue(bool value);
    TJsonValue(int value) : TJsonValue(static_cast<int64_t>(value)) {}
    TJsonValue(unsigned value) : TJsonValue(static_cast<int64_t>(value)) {}
    TJsonValue(unsigned long value) : TJsonValue(static_cast<int64_t>(value)) {}
    TJsonValue(int64_t value);
    TJsonValue(uint64_t value);
    TJsonValue(double value);
    TJsonValue(std::wstring value);
    TJsonValue(const wchar_t* value) : TJsonValue(std::wstring(value)) {}
    static TJsonValue Array();
    static TJsonValue Object();

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TKind::jkNull; }

    // Typed reads; another kind raises EJsonError. AsInt64 also refuses a number that is not whole.
    bool AsBool() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    const std::wstring& AsString() const;
    const std::vector<TJsonValue>& Items() const;
    const std::vector<TMember>& Members() const;

    // Arrays: appends and returns the new item.
    TJsonValue& Add(TJsonValue item);
    // Objects: sets a member (replacing one of the same name) and returns it.
    TJsonValue& Set(const std::wstring& name, TJsonValue value);
    // Objects: the member of that name, or null when there is none (nullptr from Find).
    const TJsonValue* Find(std::wstring_view name) const;
    // Objects: the member of that name; a missing one raises EJsonError naming it.
    const TJsonValue& operator[](std::wstring_view name) const;

    // The value as UTF-8 JSON text, two blanks of indentation per level, LF line ends, no byte-order mark.
    std::string ToJson() const;
    // Reads UTF-8 JSON text (a UTF-8 byte-order mark is skipped). Invalid UTF-8, text that is not JSON,
    // trailing text and nesting deeper than 200 levels raise EJsonError with the line and column.
    static TJsonValue Parse(std::string_view utf8);

    friend bool operator==(const TJsonValue& a, const TJsonValue& b);

private:
    void Write(std::wstring& out, int indent) const;
    void RequireKind(TKind kind, const wchar_t* what) const;

    TKind FKind = TKind::jkNull;
    bool FBool = false;
    bool FWhole = false;  // a number that FInteger holds exactly
    int64_t FInteger = 0;
    double FDouble = 0;
    std::wstring FString;
    std::vector<TJsonValue> FItems;
    std::vector<TMember> FMembers;
};
