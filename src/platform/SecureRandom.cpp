#include "platform/SecureRandom.h"

#include <windows.h>
#include <bcrypt.h>
#include <winternl.h>

#include <limits>

#include "platform/Win32Error.h"

namespace SecureRandom {

void Fill(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG chunk = size > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : static_cast<ULONG>(size);
        const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) THROW_WIN32(::RtlNtStatusToDosError(status), "BCryptGenRandom", L"");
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
