# The native build, with the system's own toolchain: everything that has no
# windows.h. The text routines of both modules and the session protocol's
# codec with their tests, and the receiver (its own project, receiver/,
# which also builds on its own). The fuzzers of the same routines need clang
# and keep a project of their own (fuzz/, tools/fuzz.sh).
enable_language(CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# compile_commands.json, read by the naming_check test.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

set(TALLYFORM_WARNINGS -Wall -Wextra -Werror -Wshadow -Wformat=2)
set(TALLYFORM_MODULE_COMPILE_OPTIONS)

enable_testing()
add_subdirectory(common)
add_subdirectory(protocol)
add_subdirectory(dovirir)
# The receiver, with its tests (which bring GoogleTest) and its package.
add_subdirectory(receiver)
add_subdirectory(tests/text)

# Every tracked source is formatted as .clang-format says.
find_program(TALLYFORM_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
add_test(NAME format_check
    COMMAND ${PROJECT_SOURCE_DIR}/tools/check_format.sh ${PROJECT_SOURCE_DIR} ${TALLYFORM_CLANG_FORMAT})
# Every name of the native sources follows the convention (.clang-tidy); it
# reads the compile database this build exports.
find_program(TALLYFORM_CLANG_TIDY NAMES clang-tidy clang-tidy-14 REQUIRED)
add_test(NAME naming_check
    COMMAND ${PROJECT_SOURCE_DIR}/tools/check_naming.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}
            ${TALLYFORM_CLANG_TIDY})
