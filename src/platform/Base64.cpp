#include "platform/Base64.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/Win32Error.h"

namespace Base64 {

std::wstring Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // The encoder takes a 32-bit length and its output is a third longer than the input.
    if (bytes.size() > 0xBFFFFFF0u) THROW_WIN32(ERROR_ARITHMETIC_OVERFLOW, "CryptBinaryToStringW", L"");
    constexpr DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD length = 0;
    THROW_LAST_ERROR_IF(!::CryptBinaryToStringW(data, size, flags, nullptr, &length), "CryptBinaryToStringW", L"");
    std::wstring text(length, L'\0');  // length counts the terminating zero here
    THROW_LAST_ERROR_IF(!::CryptBinaryToStringW(data, size, flags, text.data(), &length), "CryptBinaryToStringW", L"");
    text.resize(length);  // and not here
    return text;
}

}  // namespace Base64
