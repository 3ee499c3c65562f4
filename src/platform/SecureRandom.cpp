#include "platform/SecureRandom.h"

#include <windows.h>
#include <ntsecapi.h>

#include <limits>

#include "platform/Win32Error.h"

namespace SecureRandom {

// RtlGenRandom (advapi32's SystemFunction036) draws from the same system generator as BCryptGenRandom, without
// loading bcrypt.dll: under Wine that library brings GnuTLS and its dependencies into the process (over 2 MB).
void Fill(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG chunk = size > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : static_cast<ULONG>(size);
        if (!::RtlGenRandom(bytes, chunk)) {
            const DWORD error = GetLastError();
            THROW_WIN32(error ? error : ERROR_GEN_FAILURE, "RtlGenRandom", L"");
        }
        bytes += chunk;
        size -= chunk;
    }
}

std::uint32_t Uniform(std::uint32_t bound) {
    if (bound == 0) RAISE(Exception, L"SecureRandom::Uniform: the bound must be at least 1");
    // Accept only draws below the largest multiple of bound that fits in 32 bits; the rest would
    // favour the low values.
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        std::uint32_t draw;
        Fill(&draw, sizeof draw);
        if (draw < limit) return draw % bound;
    }
}

}  // namespace SecureRandom
