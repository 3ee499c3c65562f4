#include "Mutator.h"

#include <algorithm>

namespace {
// Characters that carry meaning in the texts the targets read.
const char kInteresting[] = "<>/!?[]-'\"$()@%;=\\&#`*: \t\r\n\0\xFF\xFE\xEF\xBB\xBF\x7F\x80";
}  // namespace

TMutator::TMutator(std::uint64_t seed, std::vector<std::string> tokens, size_t maxSize)
    : FRandom(seed), FTokens(std::move(tokens)), FMaxSize(maxSize) {}

std::string TMutator::Next(const std::vector<std::string>& seeds) {
    std::string s = seeds.empty() ? std::string() : seeds[Below(seeds.size())];
    const size_t rounds = 1 + Below(8);
    for (size_t i = 0; i < rounds; ++i) MutateOnce(s, seeds);
    if (s.size() > FMaxSize) s.resize(FMaxSize);
    return s;
}

void TMutator::MutateOnce(std::string& s, const std::vector<std::string>& seeds) {
    const size_t at = Below(s.size() + 1);
    switch (Below(11)) {
        case 0:  // flip one bit
            if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1:  // set one byte to a meaningful character
            if (!s.empty()) s[Below(s.size())] = kInteresting[Below(sizeof kInteresting - 1)];
            break;
        case 2:  // insert random bytes
            s.insert(at, std::string(1 + Below(4), static_cast<char>(Below(256))));
            break;
        case 3: {  // delete a range
            if (s.empty()) break;
            const size_t from = Below(s.size());
            s.erase(from, 1 + Below(std::min<size_t>(s.size() - from, 64)));
            break;
        }
        case 4:  // insert a token
        case 5:
            if (!FTokens.empty()) s.insert(at, FTokens[Below(FTokens.size())]);
            break;
        case 6: {  // copy a chunk elsewhere
            if (s.empty()) break;
            const size_t from = Below(s.size());
            const std::string chunk = s.substr(from, 1 + Below(std::min<size_t>(s.size() - from, 256)));
            s.insert(Below(s.size() + 1), chunk);
            break;
        }
        case 7: {  // repeat a token or a chunk many times: deep nesting, long chains, large lists
            std::string chunk;
            if (!FTokens.empty() && Below(2) == 0) {
                chunk = FTokens[Below(FTokens.size())];
            } else if (!s.empty()) {
                const size_t from = Below(s.size());
                chunk = s.substr(from, 1 + Below(std::min<size_t>(s.size() - from, 16)));
            }
            if (chunk.empty()) break;
            const size_t times = 1 + Below(Below(2) ? 64 : 20000);
            std::string repeated;
            repeated.reserve(std::min(chunk.size() * times, FMaxSize));
            for (size_t k = 0; k < times && repeated.size() < FMaxSize; ++k) repeated += chunk;
            s.insert(at, repeated);
            break;
        }
        case 8:  // cut the end off, as a crash or a full disk would
            s.resize(at);
            break;
        case 9: {  // the head of this input and the tail of another seed
            if (seeds.empty()) break;
            const std::string& other = seeds[Below(seeds.size())];
            s = s.substr(0, at) + other.substr(Below(other.size() + 1));
            break;
        }
        default: {  // replace a range by a meaningful character repeated
            if (s.empty()) break;
            const size_t from = Below(s.size());
            const size_t n = 1 + Below(std::min<size_t>(s.size() - from, 8));
            s.replace(from, n, n, kInteresting[Below(sizeof kInteresting - 1)]);
            break;
        }
    }
}
