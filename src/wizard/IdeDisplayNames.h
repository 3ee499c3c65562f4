// The display names of the Delphi versions the wizard offers, looked up by the IDE version tag.
#pragma once
#include <string_view>

// The display name for the tag ("d26" -> "Delphi 10.3 Rio"), compared whole and with letter case
// significant; nullptr for a tag without a name (C++Builder, C# Builder, Delphi 8, ...).
const wchar_t* IdeDisplayName(std::wstring_view versionTag);
