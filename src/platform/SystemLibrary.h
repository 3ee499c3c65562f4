// Functions the oldest supported Windows (7 SP1) lacks are never imported: they are looked up at run time,
// and every caller has a fall-back for a system without them. DLLs loaded at run time come from System32 only.
#pragma once
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace SystemLibrary {

// Loads a DLL from the System32 folder only (never from the program's or the current folder); empty when
// the system has no such DLL. Uses LOAD_LIBRARY_SEARCH_SYSTEM32 where the loader knows it, else the full path.
unique_hmodule Load(const wchar_t* name);

// Makes System32 the only folder searched for DLLs loaded later by name (SetDefaultDllDirectories where the
// system has it); elsewhere takes the current folder out of the search (SetDllDirectoryW with "").
void RestrictSearchToSystem32() noexcept;

// The address of a function in a module the process has already loaded (user32.dll, kernel32.dll, ...),
// or nullptr when the module or the function is missing.
FARPROC LoadedModuleProc(const wchar_t* module, const char* name) noexcept;

// LoadedModuleProc cast to the function's type: `auto f = SystemLibrary::Function<decltype(&GetDpiForWindow)>(...)`.
template <typename Fn>
Fn Function(const wchar_t* module, const char* name) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadedModuleProc(module, name)));
}

// The same for a module loaded by Load.
template <typename Fn>
Fn Function(const unique_hmodule& module, const char* name) noexcept {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module.get(), name))) : nullptr;
}

}  // namespace SystemLibrary
