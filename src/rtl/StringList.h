// An ordered list of texts with the name=value view that Delphi code leans on (TStringList).
#pragma once
#include <string>
#include <string_view>
#include <vector>

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(std::vector<std::wstring> items) : FItems(std::move(items)) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Index outside 0..Count-1 throws EListError.
    const std::wstring& operator[](int index) const;
    std::wstring& operator[](int index);
    int Add(std::wstring item);
    void Insert(int index, std::wstring item);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // First index of item with ASCII letter case ignored, or -1.
    int IndexOf(std::wstring_view item) const;
    // Sorts with locale-aware, case-insensitive comparison (as Delphi's TStringList.Sort).
    void Sort();

    // name=value view: the name is the text before the first '='.
    std::wstring Names(int index) const;
    std::wstring ValueFromIndex(int index) const;
    // First entry whose name matches, ASCII letter case ignored; -1 when none.
    int IndexOfName(std::wstring_view name) const;
    // Value of the first entry named so, or empty.
    std::wstring Values(std::wstring_view name) const;
    // Replaces the first entry named so, or appends one; an empty value deletes the entry.
    void SetValue(std::wstring_view name, std::wstring_view value);

    // Items joined with CR LF after each one.
    std::wstring Text() const;
    // Replaces the items by the lines of text (CR LF, LF or CR end a line; a final line end adds no empty line).
    void SetText(std::wstring_view text);

    const std::vector<std::wstring>& Items() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    void CheckIndex(int index) const;
    std::vector<std::wstring> FItems;
};
