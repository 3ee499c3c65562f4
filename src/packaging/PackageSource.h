// Facts read from a package source (.dpk) without compiling it.
#pragma once
#include <string>

// True when the file name's extension (from the last dot after the last path separator) is ".dpk", letter case
// ignored. The file is not looked at; never throws.
bool IsPackageSourceFile(const std::wstring& FileName);

// Reads the package source (encoding from its byte-order mark, else the ANSI code page) and reports the
// {$RUNONLY} directive and, when asked for (non-null), the {$LIBSUFFIX '...'} and {$DESCRIPTION '...'} texts and
// whether the suffix is {$LIBSUFFIX AUTO} (the compiler's package version; LibSuffix then empty).
// Only directives at the very start of a line, in upper case, are recognised; a later one wins. The description
// keeps its single quotes. A file that cannot be read raises the file system's error.
// The compiler reads more than this: an indented or lower-case directive, one inside a condition or an include
// file counts for it, so such a package's facts here are those of a source without that directive.
void ReadPackageSourceInfo(const std::wstring& FileName, bool& RunOnly, std::wstring* LibSuffix = nullptr,
                           std::wstring* Description = nullptr, bool* LibSuffixAuto = nullptr);

// Full name of the file that compiling ProjectFileName produces in OutputPath: for a package (.dpk) the file name
// plus its library suffix and ".bpl", the suffix of {$LIBSUFFIX AUTO} being LibSuffixAuto (the compiling release's
// package version, "370"); for a Delphi program (.dpr) ".exe", or ".dll" when the source starts with "library";
// for a C++Builder package (.bpk) ".bpl"; for a C++Builder project (.bpr) ".exe". Any other extension raises
// ECompilerUtilsException "<ext> not a known project extension", as does a {$LIBSUFFIX AUTO} package without
// a LibSuffixAuto ("<file> has the library suffix AUTO, which its compiler does not name").
std::wstring CompiledPackageFileName(const std::wstring& OutputPath, const std::wstring& ProjectFileName,
                                     const std::wstring& LibSuffixAuto = {});
