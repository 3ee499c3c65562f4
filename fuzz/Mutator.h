// Byte-level mutations of seed inputs, driven by a seeded random generator so that a run can be repeated.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

class TMutator {
public:
    // tokens: pieces of the target's syntax that mutations insert and repeat; maxSize bounds every input.
    TMutator(std::uint64_t seed, std::vector<std::string> tokens, size_t maxSize);

    // A new input made from one of the seeds by one to eight stacked mutations (bit flips, byte changes,
    // insertions and deletions, tokens, chunks copied or repeated many times, truncation, splicing with another
    // seed).
    std::string Next(const std::vector<std::string>& seeds);

private:
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }
    void MutateOnce(std::string& s, const std::vector<std::string>& seeds);

    std::mt19937_64 FRandom;
    std::vector<std::string> FTokens;
    size_t FMaxSize;
};
