// Test entry point shared by every test executable.
//
// Mesa's DRI driver leaks at unload, after which LeakSanitizer can no longer name the module and
// its suppression does not match. Keeping the driver mapped for the whole run keeps the name.

#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
