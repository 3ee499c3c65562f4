// Errors of the MSBuild project evaluator.
#pragma once
#include "rtl/Exception.h"

// A project the evaluator cannot evaluate (such as a condition that is not a valid expression).
class EMsBuildError : public Exception {
public:
    using Exception::Exception;
};
