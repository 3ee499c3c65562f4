// Replacing a file's contents so that, at every moment, the file holds either its old or its new contents.
#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "platform/FileStamp.h"

namespace AtomicFile {

// Writes bytes to a new temporary file in the same folder, flushes it to disk, then puts it in place of path in
// one step (keeping the file's hidden, system and archive attributes). On any failure the temporary file is removed, path is
// left as it was, and the error is thrown (Win32Error naming the file). A read-only file is refused
// (ERROR_ACCESS_DENIED), as the system refuses to overwrite it. Temporary files of path that an earlier save left
// behind (killed, or unable to clean up) are removed first, unless the process that made them still runs: a
// temporary name carries its process's id and start time, so a later process given the same id does not keep them.
// Returns the stamp of the file now at path when it is the one written here (nullopt when another program
// replaced it again at once), so a caller that keeps the contents can tell later changes from its own.
std::optional<TFileStamp> ReplaceContents(std::wstring_view path, std::string_view bytes);

// Gives the new contents one piece at a time, in order, to write.
using TContentsProducer = std::function<void(const std::function<void(std::string_view piece)>& write)>;
// As above, with the contents made piece by piece while they are written, so that a large file's new contents
// are never held whole in memory. An exception thrown by produce fails the replacement like any other error.
std::optional<TFileStamp> ReplaceContents(std::wstring_view path, const TContentsProducer& produce);

// As ReplaceContents, and a missing file is created the same way (its folder must exist): readers see either
// no file or the whole file, never a part of it.
void WriteContents(std::wstring_view path, std::string_view bytes);
void WriteContents(std::wstring_view path, const TContentsProducer& produce);

}  // namespace AtomicFile
