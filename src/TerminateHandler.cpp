// What the program does when an exception escapes where nothing can catch it (a destructor, a noexcept
// function): it says so in one line, to the debugger and to standard error when there is one, and ends.
//
// This definition takes the place of the C++ runtime's own handler of that name. The runtime's handler
// demangles the exception's type for its message, which links the whole demangler (about 46 KB) into a program
// that, as a window, has no console to show the message on; the type's link name says the same to a developer.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    char line[512] = "QZInstaller: ended by an exception that nothing caught";
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        strncat(line, " (", sizeof line - strlen(line) - 1);
        strncat(line, type->name(), sizeof line - strlen(line) - 1);
        strncat(line, ")", sizeof line - strlen(line) - 1);
    }
    strncat(line, "\r\n", sizeof line - strlen(line) - 1);
    OutputDebugStringA(line);
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (errors && errors != INVALID_HANDLE_VALUE) WriteFile(errors, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
    std::abort();
}

}  // namespace __gnu_cxx
