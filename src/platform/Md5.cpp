#include "platform/Md5.h"

#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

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

void Check(NTSTATUS status, const wchar_t* call) {
    if (status < 0) throw Win32Error(static_cast<DWORD>(status), call, L"MD5", __FILE__, __LINE__);
}

}  // namespace

Digest Compute(std::string_view bytes) {
    unique_any<AlgorithmTraits> algorithm;
    Check(BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_MD5_ALGORITHM, nullptr, 0), L"BCryptOpenAlgorithmProvider");
    unique_any<HashTraits> hash;
    Check(BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0), L"BCryptCreateHash");
    // BCryptHashData takes a ULONG length: feed large inputs in pieces.
    size_t done = 0;
    while (done < bytes.size()) {
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
        Check(BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), piece, 0),
              L"BCryptHashData");
        done += piece;
    }
    Digest digest{};
    Check(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0), L"BCryptFinishHash");
    return digest;
}

}  // namespace Md5
