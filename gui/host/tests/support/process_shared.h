#pragma once
// One object shared by every test of the process that uses it, for what is
// slow to set up (an HTTPS server whose test CA goes into the trust store):
// made by the first test that asks, destroyed after the last test. A test
// file registers it once, at namespace scope:
//
//   const auto* const kSite = ::testing::AddGlobalTestEnvironment(new ProcessShared<Site>);
//
// and its tests reach it with ProcessShared<Site>::get().

#include <gtest/gtest.h>

#include <memory>

namespace qz::test {

template <typename T>
class ProcessShared : public ::testing::Environment {
public:
    static T& get() {
        if (!object()) object() = std::make_unique<T>();
        return *object();
    }
    void TearDown() override { object().reset(); }

private:
    static std::unique_ptr<T>& object() {
        static std::unique_ptr<T> held;
        return held;
    }
};

}  // namespace qz::test
