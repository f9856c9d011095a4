#pragma once

#include "platform/folder_handle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace archvane::fs {

inline void PrintTo(PathLookup lookup, std::ostream *out)
{
    *out << (lookup == PathLookup::stepByStep ? "step by step" : "fastest");
}

} // namespace archvane::fs

namespace archvane::test {

// A test that runs once per way of looking up paths below an open folder: the one this system
// picks (one openat2 call on Linux) and the step-by-step one that macOS always takes.
// Instantiate with ARCHVANE_FOR_BOTH_PATH_LOOKUPS(Suite).
class PathLookupTest : public ::testing::TestWithParam<fs::PathLookup> {
protected:
    void SetUp() override { fs::setPathLookup(GetParam()); }
    void TearDown() override { fs::setPathLookup(fs::PathLookup::fastest); }
};

inline std::string pathLookupName(const ::testing::TestParamInfo<fs::PathLookup> &info)
{
    return info.param == fs::PathLookup::stepByStep ? "StepByStep" : "Fastest";
}

#define ARCHVANE_FOR_BOTH_PATH_LOOKUPS(suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(BothLookups, suite,                                                   \
                             ::testing::Values(::archvane::fs::PathLookup::fastest,                \
                                               ::archvane::fs::PathLookup::stepByStep),            \
                             ::archvane::test::pathLookupName)

} // namespace archvane::test
