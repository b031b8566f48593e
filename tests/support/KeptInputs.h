/*
 * Reads a kept input whole into memory as raw bytes, finding it through the source tree that the
 * environment names.
 */
#pragma once
// The inputs kept beside the fuzz targets (tests/fuzz/regressions/<target>/<name>), for tests
// that pin what the game does with them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestSupport
{
    inline std::string KeptInputPath(const std::string& target, const std::string& name)
    {
        const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
        if (!sourceDir)
        {
            ADD_FAILURE() << "THISTLEWICK_SOURCE_DIR is not set";
            return std::string();
        }
        return std::string(sourceDir) + "/tests/fuzz/regressions/" + target + "/" + name;
    }

    inline std::vector<uint8_t> KeptInput(const std::string& target, const std::string& name)
    {
        std::ifstream in(KeptInputPath(target, name), std::ios::binary);
        // A file that does not open is a non-fatal failure, so the caller goes on with an empty
        // vector. With the variable unset, the empty path fails here too.
        EXPECT_TRUE(in.is_open()) << target << "/" << name;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}
