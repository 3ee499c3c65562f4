// Base of every error the system raises: one UTF-16 message, as the user will read it, and the place in the
// source that raised it. Every layer raises through RAISE (or, for Win32 failures, THROW_WIN32_ERROR), which
// records the place; a log can then say where an error came from while the user reads the message alone.
#pragma once
#include <exception>
#include <string>

// Where an error was raised: the source file and line of the throw (empty and 0 when not recorded).
struct SourcePlace {
    const char* File = "";
    int Line = 0;
};

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return FMessage; }
    // UTF-8 form of the message, for test frameworks and std::exception users.
    const char* what() const noexcept override { return FNarrow.c_str(); }
    // The place of the throw; a File of "" when it was raised without RAISE.
    const SourcePlace& Place() const noexcept { return FPlace; }
    void SetPlace(SourcePlace place) noexcept { FPlace = place; }

private:
    std::wstring FMessage;
    std::string FNarrow;
    SourcePlace FPlace;
};

// The error with the place recorded, for RAISE.
template <class TError>
TError&& AtPlace(TError&& error, SourcePlace place) noexcept {
    error.SetPlace(place);
    return static_cast<TError&&>(error);
}

// Raises an error of Type (Exception or a type derived from it) made from the remaining arguments, with the
// place of the throw recorded.
#define RAISE(Type, ...) throw AtPlace(Type(__VA_ARGS__), SourcePlace{__FILE__, __LINE__})

// The message of the error an exception_ptr holds: an Exception's message, another std::exception's what()
// (read as UTF-8), or "Unknown error".
std::wstring ExceptionText(std::exception_ptr error);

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
