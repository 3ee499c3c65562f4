// The line an error that ends a version's run leaves in the version's log: its message, the place in the
// source that raised it and, for a failed Win32 call, the call and the system's error code.
#pragma once
#include <exception>
#include <string>

// "ERRO: <message> [origem: ide/InstallationPackages.cpp:59]" or, for a Win32 failure,
// "ERRO: <message> [origem: platform/Registry.cpp:120; RegSetValueExW, código 5]"; without a recorded place
// only the message.
std::wstring StoppingErrorLine(std::exception_ptr Error);
