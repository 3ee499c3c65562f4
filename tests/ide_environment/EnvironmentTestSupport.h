// Helpers of the environment-table tests: a process variable and a thread locale set for one test.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

// Sets a process environment variable (or removes it for nullopt) and restores the old state on destruction.
class ScopedProcessVariable {
public:
    ScopedProcessVariable(std::wstring name, std::optional<std::wstring> value) : FName(std::move(name)) {
        DWORD size = GetEnvironmentVariableW(FName.c_str(), nullptr, 0);
        if (size) {
            std::wstring old(size, L'\0');
            old.resize(GetEnvironmentVariableW(FName.c_str(), old.data(), size));
            FOld = old;
        }
        SetEnvironmentVariableW(FName.c_str(), value ? value->c_str() : nullptr);
    }
    ~ScopedProcessVariable() { SetEnvironmentVariableW(FName.c_str(), FOld ? FOld->c_str() : nullptr); }
    ScopedProcessVariable(const ScopedProcessVariable&) = delete;
    ScopedProcessVariable& operator=(const ScopedProcessVariable&) = delete;

private:
    std::wstring FName;
    std::optional<std::wstring> FOld;
};

// Runs the calling thread under another locale while it lives.
class ScopedThreadLocale {
public:
    explicit ScopedThreadLocale(LCID locale) : FOld(GetThreadLocale()) { SetThreadLocale(locale); }
    ~ScopedThreadLocale() { SetThreadLocale(FOld); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

private:
    LCID FOld;
};

inline LCID BrazilianPortuguese() {
    return MAKELCID(MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), SORT_DEFAULT);
}
