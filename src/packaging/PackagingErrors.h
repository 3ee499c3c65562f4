// Errors raised by the package sources and compiler layer.
#pragma once
#include "rtl/Exception.h"

// A project file the compiler helpers cannot handle (such as an unknown project extension).
class ECompilerUtilsException : public Exception {
public:
    using Exception::Exception;
};

// Misuse of a command-line tool object (such as asking for collected output while a callback receives it).
class ECommandLineToolError : public Exception {
public:
    using Exception::Exception;
};
