#pragma once
// What a fuzz target does when an input breaks a rule it checks: say which
// rule, and abort, so libFuzzer keeps the input as a crash and the corpus
// replay fails on it.

#include <cstdio>
#include <cstdlib>

#define QZ_FUZZ_CHECK(condition, rule)                                                         \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz rule broken at %s:%d: %s\n", __FILE__, __LINE__, rule); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
