#pragma once
// A fuzz target takes any bytes and must neither crash nor trip a sanitizer. Built with
// libFuzzer (SORTIE_LIBFUZZER) a target file is a program of its own; in the test build
// every target registers itself and the kept corpus is replayed through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzFunction = int (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    std::string name;  // its corpus is corpus/<name>/
    FuzzFunction run;
};

inline std::vector<FuzzTarget>& fuzzTargets() {
    static std::vector<FuzzTarget> all;
    return all;
}

struct FuzzRegistration {
    FuzzRegistration(const char* name, FuzzFunction run) { fuzzTargets().push_back({name, run}); }
};

#ifdef SORTIE_LIBFUZZER
#define SORTIE_FUZZ_TARGET(name, function) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return function(data, size); }
#else
#define SORTIE_FUZZ_TARGET(name, function) static const FuzzRegistration fuzzRegistration_##function(name, function);
#endif
