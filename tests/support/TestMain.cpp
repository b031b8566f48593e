// Test entry point shared by every test executable.
//
// Mesa's DRI driver leaks at unload, after which LeakSanitizer can no longer name the module and
// its suppression does not match. Keeping the driver mapped for the whole run keeps the name.

#include <dlfcn.h>
#include <gtest/gtest.h>

// The leak checker's tracking of dynamic thread-local storage trips over the blocks of the
// libraries the GL driver loads and crashes at exit, depending on the memory layout (the length of
// the executable's path is enough to change it). Those blocks belong to system libraries only.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv)
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
