// MD5 digests (RFC 1321), computed in the process. The digest tells whether a file's contents changed; it is
// not used for security. (Windows' provider would do the same, but under Wine loading bcrypt brings its crypto
// back end into the process, some 2.5 MB of working set for a few hundred bytes of arithmetic.)
#pragma once
#include <array>
#include <string_view>

namespace Md5 {

using Digest = std::array<unsigned char, 16>;

// The MD5 digest of the bytes.
Digest Compute(std::string_view bytes);

}  // namespace Md5
