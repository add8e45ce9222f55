# The kit: what `cmake --install` lays out and the release archive holds.
#
#   README.md                            what the kit holds, where to start
#   include/tallyform.h
#   bin/TALYFRM2.dll, bin/DOVIRIR.dll
#   debug/                               the modules' debug files, see below
#   lib/libtalyfrm2.dll.a                MinGW import library
#   lib/TALYFRM2.lib                     MSVC-convention import library
#   lib/TALYFRM2.def                     the exports as a host's compiler names them
#   lib/cmake/Tallyform/                 the CMake package
#   samples/product.ini, samples/dovirir.ini
#   toolchains/                          CMake toolchain files for a game's build
#   examples/                            the game host, the run-time binding example
#   docs/                                the documents a game developer reads
#   LICENSE, CHANGELOG.md

# Separate debug information: the modules are stripped at build time and
# their debug information is kept in files of their own (objcopy
# --only-keep-debug, --add-gnu-debuglink: tallyform_split_debug), named in
# TALLYFORM_DEBUG_FILES; they are installed in debug/, apart from bin/, so
# that copying bin/ ships only the modules.
option(TALLYFORM_SPLIT_DEBUG "Install the modules' separate debug files in debug/" ON)
if(NOT DEFINED TALLYFORM_DEBUG_FILES)
    # The debug file of each shipped module: <module file>.debug
    set(TALLYFORM_DEBUG_FILES $<TARGET_FILE:TALYFRM2>.debug $<TARGET_FILE:DOVIRIR>.debug)
endif()

set(TALLYFORM_KIT_DOCUMENTS
    ${PROJECT_SOURCE_DIR}/docs/host-guide.md
    ${PROJECT_SOURCE_DIR}/docs/settings.md
    ${PROJECT_SOURCE_DIR}/docs/screens.md)

include(CMakePackageConfigHelpers)
set(TALLYFORM_INSTALL_CMAKEDIR lib/cmake/Tallyform)

install(FILES ${PROJECT_SOURCE_DIR}/kit/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/include/tallyform.h DESTINATION include)
install(FILES $<TARGET_FILE:TALYFRM2> $<TARGET_FILE:DOVIRIR> DESTINATION bin)
if(TALLYFORM_SPLIT_DEBUG)
    install(FILES ${TALLYFORM_DEBUG_FILES} DESTINATION debug)
endif()
install(FILES $<TARGET_LINKER_FILE:TALYFRM2> DESTINATION lib)
if(TALLYFORM_MSVC_IMPORT_LIBRARY)
    install(FILES ${TALLYFORM_MSVC_IMPORT_LIBRARY} DESTINATION lib)
endif()
install(FILES ${TALLYFORM_TALYFRM2_IMPORTS_DEF}
    DESTINATION lib RENAME TALYFRM2.def)

# Samples of what a game ships beside the modules.
install(FILES ${PROJECT_SOURCE_DIR}/samplehost/product.ini DESTINATION samples)
foreach(candidate dovirir.ini.example dovirir-example.ini)
    if(EXISTS ${PROJECT_SOURCE_DIR}/dovirir/${candidate})
        install(FILES ${PROJECT_SOURCE_DIR}/dovirir/${candidate} DESTINATION samples RENAME dovirir.ini)
        break()
    endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/examples/runtime_binding.c DESTINATION examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/game-host DESTINATION examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kit/toolchains DESTINATION .)
# The documents of a game developer; the others describe the source tree.
install(FILES ${TALLYFORM_KIT_DOCUMENTS} DESTINATION docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images/ DESTINATION docs/images FILES_MATCHING PATTERN "screen-*.png"
    PATTERN "rebrand-*.png")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)

# The CMake package.
configure_file(${PROJECT_SOURCE_DIR}/cmake/TallyformConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/TallyformConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/TallyformConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/package/TallyformConfig.cmake
    ${PROJECT_BINARY_DIR}/package/TallyformConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/TallyformRuntime.cmake
    DESTINATION ${TALLYFORM_INSTALL_CMAKEDIR})

# The release archive: `cpack` in the build directory writes
# Tallyform-<version>-win32.zip with the kit in a folder of the same name.
if(PROJECT_IS_TOP_LEVEL)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME Tallyform)
    set(CPACK_PACKAGE_VENDOR "Tallyform contributors")
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
    set(CPACK_PACKAGE_FILE_NAME Tallyform-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/release)
    include(CPack)
endif()
