# The naming check of the Windows build: every name of its own sources (the
# public header, both modules, the sample host, the tests and the kit's
# examples) follows the convention of docs/contributing.md, held by
# .clang-tidy. It reads the compile database this build exports
# (CMAKE_EXPORT_COMPILE_COMMANDS), made one clang can read by
# tools/clang_compile_db.py. A host command, not a program run under Wine.
#
# The kit's examples are built by the kit's tests against the installed kit.
# This target, which nothing builds, only puts them into the compile database.
add_library(tallyform_examples_names OBJECT EXCLUDE_FROM_ALL
    ${PROJECT_SOURCE_DIR}/examples/game-host/game_host.cpp
    ${PROJECT_SOURCE_DIR}/examples/runtime_binding.c)
target_include_directories(tallyform_examples_names PRIVATE ${PROJECT_SOURCE_DIR}/include)

find_program(TALLYFORM_CLANG_TIDY NAMES clang-tidy clang-tidy-14 REQUIRED)
find_program(TALLYFORM_BASH bash REQUIRED)
add_test(NAME naming_check
    COMMAND ${TALLYFORM_BASH} ${PROJECT_SOURCE_DIR}/tools/check_naming.sh ${PROJECT_BINARY_DIR}
            ${PROJECT_SOURCE_DIR} ${TALLYFORM_CLANG_TIDY})
