/*
 * Reads and overwrites one string at a shared position; keeping that position within the string
 * stops size minus position from wrapping.
 */
#include "rtl/ByteStream.h"

std::string TStream::Read(size_t count) {
    size_t n = count > FBytes.size() - FPosition ? FBytes.size() - FPosition : count;
    std::string r = FBytes.substr(FPosition, n);
    FPosition += n;
    return r;
}

void TStream::Write(std::string_view bytes) {
    if (FPosition + bytes.size() > FBytes.size()) FBytes.resize(FPosition + bytes.size());
    FBytes.replace(FPosition, bytes.size(), bytes);
    FPosition += bytes.size();
}
