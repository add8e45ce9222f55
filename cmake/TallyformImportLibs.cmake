# Import libraries of TALYFRM2.dll for hosts, both made from one list of the
# exports as a host's compiler names them (talyfrm2_imports.def, written from
# cmake/TallyformExports.cmake: WEP@4, Tallyform_Register, Tallyform_Show3D). "-k" (kill-at) makes each
# stdcall symbol bind to the export's undecorated name, so a host's call of
# WEP (symbol _WEP@4, import __imp__WEP@4) loads the export WEP.
#
#   lib/libtalyfrm2.dll.a  GNU import library for MinGW hosts (dlltool). It
#                          replaces, after every link, the one the linker
#                          writes for the DLL target: that one is made from
#                          the DLL's own export list (WEP = WEP@4), binds only
#                          the undecorated symbol _WEP and leaves a host's
#                          __imp__WEP@4 unresolved.
#   lib/TALYFRM2.lib       import library in the MSVC convention (short
#                          import objects, llvm-dlltool) for MSVC, clang-cl
#                          and lld-link hosts. Made when llvm-dlltool is found.

find_program(TALLYFORM_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-18
    llvm-dlltool-17 llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14
    DOC "llvm-dlltool, which writes the MSVC-convention import library TALYFRM2.lib")

function(tallyform_host_import_libraries target importsDef)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_DLLTOOL} -m i386 -k -d ${importsDef} -l $<TARGET_LINKER_FILE_NAME:${target}>
        WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
        COMMENT "Import library of ${target} for MinGW hosts"
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${importsDef})

    if(TALLYFORM_LLVM_DLLTOOL)
        set(msvcLib ${PROJECT_BINARY_DIR}/lib/TALYFRM2.lib)
        add_custom_command(OUTPUT ${msvcLib}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/lib
            COMMAND ${TALLYFORM_LLVM_DLLTOOL} -m i386 -k -d ${importsDef} -l ${msvcLib}
            DEPENDS ${importsDef}
            COMMENT "Import library for MSVC-convention hosts: TALYFRM2.lib"
            VERBATIM)
        add_custom_target(talyfrm2_msvc_import_library ALL DEPENDS ${msvcLib})
        set(TALLYFORM_MSVC_IMPORT_LIBRARY ${msvcLib} PARENT_SCOPE)
    else()
        message(WARNING "llvm-dlltool not found: no TALYFRM2.lib for MSVC-convention hosts "
            "(scripts/setup.sh installs Debian's llvm)")
        set(TALLYFORM_MSVC_IMPORT_LIBRARY "" PARENT_SCOPE)
    endif()
endfunction()
