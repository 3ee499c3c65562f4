#include "platform/Md5.h"

#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

// Raises a Win32Error carrying the NTSTATUS when a BCrypt call fails.
#define THROW_IF_NTSTATUS_FAILED(status, call)                              \
    do {                                                                    \
        const NTSTATUS result = (status);                                   \
        if (result < 0) THROW_WIN32(result, call, L"MD5");                  \
    } while (0)

namespace Md5 {

namespace {

struct AlgorithmTraits {
    using type = BCRYPT_ALG_HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashTraits {
    using type = BCRYPT_HASH_HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { BCryptDestroyHash(h); }
};

}  // namespace

Digest Compute(std::string_view bytes) {
    unique_any<AlgorithmTraits> algorithm;
    THROW_IF_NTSTATUS_FAILED(BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_MD5_ALGORITHM, nullptr, 0),
                             "BCryptOpenAlgorithmProvider");
    unique_any<HashTraits> hash;
    THROW_IF_NTSTATUS_FAILED(BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    // BCryptHashData takes a ULONG length: feed large inputs in pieces.
    size_t done = 0;
    while (done < bytes.size()) {
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
        THROW_IF_NTSTATUS_FAILED(
            BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), piece, 0),
            "BCryptHashData");
        done += piece;
    }
    Digest digest{};
    THROW_IF_NTSTATUS_FAILED(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0),
                             "BCryptFinishHash");
    return digest;
}

}  // namespace Md5
