// A byte stream held in memory, with a size and a current position (the library's TStream).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class TStream {
public:
    TStream() = default;
    explicit TStream(std::string bytes) : FBytes(std::move(bytes)) {}

    size_t Size() const { return FBytes.size(); }
    size_t Position() const { return FPosition; }
    // A position past the end is clamped to the end.
    void SetPosition(size_t position) { FPosition = position > FBytes.size() ? FBytes.size() : position; }

    // Reads up to count bytes from the position onwards and advances it; returns the bytes read.
    std::string Read(size_t count);
    // Reads everything from the position to the end.
    std::string ReadToEnd() { return Read(FBytes.size() - FPosition); }
    // Writes at the position, overwriting and growing as needed, and advances it.
    void Write(std::string_view bytes);
    void Clear() {
        FBytes.clear();
        FPosition = 0;
    }

    // The whole content, whatever the position.
    const std::string& Bytes() const { return FBytes; }

private:
    std::string FBytes;
    size_t FPosition = 0;
};
