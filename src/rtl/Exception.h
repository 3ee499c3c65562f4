// Base of every error the system raises: one UTF-16 message, as the user will read it.
#pragma once
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return FMessage; }
    // UTF-8 form of the message, for test frameworks and std::exception users.
    const char* what() const noexcept override { return FNarrow.c_str(); }

private:
    std::wstring FMessage;
    std::string FNarrow;
};

// The platform's conversion error (text that cannot be read as a number or date).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A text that cannot be converted between UTF-16 and a code page (the system refused the conversion).
class EEncodingError : public Exception {
public:
    using Exception::Exception;
};

// Raised when an index is outside a list's bounds.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raised by an operation that a base class leaves to its descendants.
class EAbstractError : public Exception {
public:
    EAbstractError() : Exception(L"Abstract Error") {}
};
