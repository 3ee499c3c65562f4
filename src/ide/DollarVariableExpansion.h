// $(NAME) references expanded against a table of NAME=VALUE entries, as the IDE expands its environment.
#pragma once
#include <string>
#include <string_view>

#include "rtl/StringList.h"

// Replaces $(NAME) references of Value from Table, last reference first, until a reference names a variable
// that is missing or empty (that reference then stays as it is, and every one before it too, except that earlier
// occurrences of a reference already replaced are replaced as well). Names compare with letter case ignored; the
// first entry of a name counts. A variable whose value leads back to itself, directly or through other variables,
// is not expanded, so the expansion ends; so does one that grows past a million characters or goes round through
// names built from variables ($($(X))), where it stops part way. Time grows with the length of Value and of the
// values it takes in, not with their square.
std::wstring ExpandDollarVariables(std::wstring_view Value, const TStringList& Table);
