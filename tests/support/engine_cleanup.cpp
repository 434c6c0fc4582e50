// Every test program releases the engine's objects when it ends, so leak
// checkers report only real leaks.
#include <gtest/gtest.h>

#include "engine/run/loop.h"

namespace {
class EngineCleanup : public testing::Environment {
public:
    void TearDown() override { GVI_sys_release_all(); }
};
const testing::Environment *const kCleanup = testing::AddGlobalTestEnvironment(new EngineCleanup);
} // namespace
