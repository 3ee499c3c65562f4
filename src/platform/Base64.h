// Base64 through the platform's encoder (CryptBinaryToStringW).
#pragma once
#include <string>
#include <string_view>

namespace Base64 {

// The standard alphabet with "=" padding, on one line without line breaks. Throws Win32Error on failure.
std::wstring Encode(std::string_view bytes);

}  // namespace Base64
