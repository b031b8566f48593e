# Project-wide compile rules and the helpers every subsystem folder uses.

# Single-precision results are pinned by tests: no contraction into fused multiply-adds, no fast math.
add_compile_options(-ffp-contract=off -fno-fast-math)
set(THISTLEWICK_WARNINGS -Wall -Wextra)

if(THISTLEWICK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing instruments everything for libFuzzer's coverage; the fuzz executable links the fuzzer.
if(THISTLEWICK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "THISTLEWICK_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# thistlewick_library(<name> [DEPS <libs...>]): one static library from every .cpp in the calling folder.
function(thistlewick_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(ex ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Source)
    target_compile_options(${name} PRIVATE ${THISTLEWICK_WARNINGS})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# thistlewick_test(<name> [LIBS <libs...>] [DISPLAY]): one GoogleTest executable from every .cpp in the calling folder.
# DISPLAY marks tests that open a window; they run one at a time so that Xvfb is not swamped.
function(thistlewick_test name)
    cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT;PROCESSORS;COST" "LIBS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_options(${name} PRIVATE ${THISTLEWICK_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} TestSupport)
    set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "ALSOFT_DRIVERS=null"
            "SDL_AUDIODRIVER=dummy"
            "THISTLEWICK_HEADLESS=1"
            "THISTLEWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    # The environment goes in through env(1) as the test launcher: gtest_discover_tests splits an
    # ENVIRONMENT list into separate properties, so only its first variable would reach the test.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_PROCESSORS)
        list(APPEND props PROCESSORS ${ARG_PROCESSORS})
    endif()
    # A long test with a high cost starts first, so that it runs beside the short ones.
    if(ARG_COST)
        list(APPEND props COST ${ARG_COST})
    endif()
    if(ARG_DISPLAY)
        list(APPEND props RESOURCE_LOCK display)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests PROPERTIES ${props})
endfunction()
