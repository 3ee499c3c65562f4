// MD5 digests (RFC 1321), computed in the process. The digest tells whether a file's contents changed; it is
// not used for security. (Windows' provider would do the same, but under Wine loading bcrypt brings its crypto
// back end into the process, some 2.5 MB of working set for a few hundred bytes of arithmetic.)
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace Md5 {

using Digest = std::array<unsigned char, 16>;

// The MD5 digest of the bytes.
Digest Compute(std::string_view bytes);

// The digest of bytes given a piece at a time (a file read in pieces): Add them in order, then Finish.
class TContext {
public:
    void Add(std::string_view bytes);
    Digest Finish();

private:
    std::uint32_t FState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    unsigned char FPending[64] = {};  // the start of a block not yet complete
    size_t FPendingSize = 0;
    std::uint64_t FTotal = 0;
};

}  // namespace Md5
