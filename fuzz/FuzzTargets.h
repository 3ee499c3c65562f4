// The text readers the fuzzer feeds, each as a function of one input. An input the reader refuses with the
// project's own exception (Exception and its kin) is a good outcome; anything else that leaves the function, a
// crash, or a run past the time limit is a fault.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TFuzzTarget {
    std::string Name;
    std::string Seeds;                 // folder of the seed corpus, under tests/fixtures/fuzz-seeds
    std::vector<std::string> Tokens;   // pieces of syntax the mutations use
    // scratch: an empty folder of the target's own for files the reader needs.
    std::function<void(std::string_view input, const std::wstring& scratch)> Run;
};

const std::vector<TFuzzTarget>& FuzzTargets();
