// MD5 digests through Windows' own crypto provider (BCrypt).
#pragma once
#include <array>
#include <string_view>

namespace Md5 {

using Digest = std::array<unsigned char, 16>;

// The MD5 digest of the bytes. Throws Win32Error (carrying the NTSTATUS) when the provider fails.
Digest Compute(std::string_view bytes);

}  // namespace Md5
