/*
 * Finds the data of a BDS release by its version key number, using a constant table in which a
 * row's position stands for the number.
 */
#include "ide/BDSReleaseTable.h"

namespace {
// Version N is at index N - 1, so the order must stay and the empty row must hold the place of 13.
// Without it, 14 would give XE7 instead of XE6.
const TBDSRelease kReleases[20] = {
    {L"C#Builder", L"1.0", 0.0f, L"71"},
    {L"Delphi", L"8", 15.0f, L"71"},
    {L"Delphi", L"2005", 17.0f, L"90"},
    {L"Borland Developer Studio", L"2006", 18.0f, L"100"},
    {L"RAD Studio", L"2007", 18.5f, L"100"},
    {L"RAD Studio", L"2009", 20.0f, L"120"},
    {L"RAD Studio", L"2010", 21.0f, L"140"},
    {L"RAD Studio", L"XE", 22.0f, L"150"},
    {L"RAD Studio", L"XE2", 23.0f, L"160"},
    {L"RAD Studio", L"XE3", 24.0f, L"170"},
    {L"RAD Studio", L"XE4", 25.0f, L"180"},
    {L"RAD Studio", L"XE5", 26.0f, L"190"},
    {L"", L"", 0.0f, L""},
    {L"RAD Studio", L"XE6", 27.0f, L"200"},
    {L"RAD Studio", L"XE7", 28.0f, L"210"},
    {L"RAD Studio", L"XE8", 29.0f, L"220"},
    {L"RAD Studio", L"10", 30.0f, L"230"},
    {L"RAD Studio", L"10.1", 31.0f, L"240"},
    {L"RAD Studio", L"10.2", 32.0f, L"250"},
    {L"RAD Studio", L"10.3", 33.0f, L"260"},
};
}  // namespace

const TBDSRelease* BDSRelease(int versionNumber) {
    // Keeps the index within 0 to 19.
    if (versionNumber < 1 || versionNumber > 20) return nullptr;
    return &kReleases[versionNumber - 1];
}
