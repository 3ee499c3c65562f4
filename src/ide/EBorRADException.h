// The error raised by the IDE-installation layer, with an English message.
#pragma once
#include "rtl/Exception.h"

class EBorRADException : public Exception {
public:
    using Exception::Exception;
};
