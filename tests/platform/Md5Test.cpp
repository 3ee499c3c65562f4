#include <gtest/gtest.h>

#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "platform/Md5.h"

namespace {

std::string Hex(const Md5::Digest& digest) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The same digest through Windows' own provider, as the reference.
Md5::Digest ByBCrypt(std::string_view bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    Md5::Digest digest{};
    EXPECT_GE(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0), 0);
    EXPECT_GE(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_GE(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                             static_cast<ULONG>(bytes.size()), 0), 0);
    EXPECT_GE(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0), 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

}  // namespace

TEST(Md5, GivesTheDigestsOfTheAlgorithmsOwnExamples) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Hex(Md5::Compute(text)), expected) << '"' << text << '"';
}

TEST(Md5, AgreesWithWindowsOwnProviderAroundEveryBlockBoundaryAndOnALargeInput) {
    // Every length up to three blocks (the padding takes one or two last blocks, 55/56/63/64 being the edges),
    // bytes of every value, and a 1 MB input that does not end on a block.
    std::string bytes;
    for (int length = 0; length <= 3 * 64 + 1; ++length) {
        EXPECT_EQ(Hex(Md5::Compute(bytes)), Hex(ByBCrypt(bytes))) << "length " << length;
        bytes += static_cast<char>(length * 37 + 11);
    }
    std::string large(1024 * 1024 + 3, '\0');
    unsigned state = 12345;
    for (char& c : large) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    EXPECT_EQ(Hex(Md5::Compute(large)), Hex(ByBCrypt(large)));
}

TEST(Md5, PiecesAddedInOrderGiveTheDigestOfTheWhole) {
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    const std::string whole = Hex(Md5::Compute(bytes));
    // Pieces that end inside a block, on its edge and past it, so the carried-over part of a block is used.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, size_t{4099}}) {
        Md5::TContext context;
        for (size_t at = 0; at < bytes.size(); at += piece) context.Add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(Hex(context.Finish()), whole) << "pieces of " << piece;
    }
}
