/*
 * Turns an IDE version tag into a product name by comparing it with a fixed table, row by row. The
 * result points to a string literal, so it stays valid for the whole program and must not be
 * freed.
 */
#include "wizard/IdeDisplayNames.h"

namespace {
struct Row {
    const wchar_t* Tag;
    const wchar_t* Name;
};
// In the order the rows are tested.
constexpr Row Rows[] = {
    {L"d3", L"Delphi 3"},          {L"d4", L"Delphi 4"},
    {L"d5", L"Delphi 5"},          {L"d6", L"Delphi 6"},
    {L"d7", L"Delphi 7"},          {L"d9", L"Delphi 2005"},
    {L"d10", L"Delphi 2006"},      {L"d11", L"Delphi 2007"},
    {L"d12", L"Delphi 2009"},      {L"d14", L"Delphi 2010"},
    {L"d15", L"Delphi XE"},        {L"d16", L"Delphi XE2"},
    {L"d17", L"Delphi XE3"},       {L"d18", L"Delphi XE4"},
    {L"d19", L"Delphi XE5"},       {L"d20", L"Delphi XE6"},
    {L"d21", L"Delphi XE7"},       {L"d22", L"Delphi XE8"},
    {L"d23", L"Delphi 10 Seattle"}, {L"d24", L"Delphi 10.1 Berlin"},
    {L"d25", L"Delphi 10.2 Tokyo"}, {L"d26", L"Delphi 10.3 Rio"},
};
}  // namespace

// "d1" does not match the row "d10", and "D7" finds nothing. Tags without a row, such as "d13",
// give nullptr, which a caller must test before making a string of it.
const wchar_t* IdeDisplayName(std::wstring_view versionTag) {
    for (const Row& row : Rows)
        if (versionTag == row.Tag) return row.Name;
    return nullptr;
}
