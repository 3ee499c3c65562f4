// The arguments a routine that deletes or copies a whole folder tree accepts. A drive root, a share root, a
// relative path (which the current folder would complete, anywhere) and a "." or ".." segment (which climbs out
// of the folder named) could each put a whole drive in reach, so they are refused before the shell is called.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace FolderPathCheck {

enum class Wildcards { Refused, InLastElement };

// Why path must not be deleted or copied, as a sentence ending without a full stop; nothing when it may. Refused:
// an empty path; a NUL character; a path that does not start with a drive ("C:\") or a share ("\\server\share\");
// a drive or share root itself; a segment made only of dots and blanks ("." and ".." and what Windows reads as
// them); "\\?\" and "\\.\" forms; "*" and "?" (with InLastElement: anywhere but in the last segment, whose parent
// must then pass this check itself).
std::optional<std::wstring> Refusal(std::wstring_view path, Wildcards wildcards = Wildcards::Refused);

// Whether a and b (full paths) name the same folder or one lies inside the other, compared on their long forms
// with letter case ignored. A folder that does not exist yet is compared by its nearest existing parent's long form.
bool Overlap(std::wstring_view a, std::wstring_view b);

}  // namespace FolderPathCheck
