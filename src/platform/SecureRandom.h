// Draws from the system's cryptographic random source (RtlGenRandom). Safe on any thread; no seeding.
#pragma once
#include <cstddef>
#include <cstdint>

namespace SecureRandom {

// Fills the buffer with random bytes. Throws Win32Error when the system source fails.
void Fill(void* buffer, std::size_t size);
// A whole number from 0 to bound - 1, every value equally likely (rejection sampling, no modulo bias).
// Throws Exception when bound is 0.
std::uint32_t Uniform(std::uint32_t bound);

}  // namespace SecureRandom
