# The exports of both modules, the one list of their ordinals and names.
#
# Each entry: ordinal, name, and the bytes of its arguments for a __stdcall
# export (the "@N" of its decorated symbol) or "cdecl". From this list the
# configure step writes every .def file of the modules into
# ${TALLYFORM_GENERATED_DIR}/exports/, and a source of compile-time checks
# that the declarations in include/tallyform.h and common/supportlib/dovirir.h
# agree with it: each function is declared, each __stdcall one takes its
# bytes of arguments, and each DOVIRIR_ORD_* constant has its ordinal.
#
#   talyfrm2.def           the DLL's own exports (WEP = WEP@4)
#   talyfrm2_imports.def   the names a host's compiler uses (WEP@4), for the
#                          host import libraries and the kit's TALYFRM2.def
#   dovirir.def            the support library's exports (TalySendFile = TalySendFile@56)
#   dovirir_imports.def    every entry NONAME: TALYFRM2 binds by ordinal
#   fake_dovirir.def       the tests' scripted double: dovirir.def and its
#                          own scripting functions
#   fake_dovirir_older.def the double as a library from before the exports
#                          that TALYFRM2 binds at run time

set(TALLYFORM_TALYFRM2_EXPORTS
    "1 WEP 4"
    "2 Tallyform_Register cdecl"
    "3 Tallyform_Show3D cdecl")

set(TALLYFORM_DOVIRIR_EXPORTS
    "1 TalySendFile 56"
    "4 TalyPrintFile 8"
    "5 TalyCancelSend 0"
    "8 TalyCpuType 0"
    "9 TalyMemoryKb 4"
    "10 TalyVideoType 0"
    "11 TalyNextDrive 4"
    "12 TalyDriveInfo 12"
    "13 TalyMouseType 0"
    "14 TalySystemString 8"
    "16 TalyDeviceCount 4"
    "17 TalyVersionString 12"
    "23 TalyPrepareSend 4"
    "24 TalyStatusText 8"
    "30 TalyCodePrefix 4"
    "31 TalySetDisclosure 4")

# The support library's exports that TALYFRM2 looks up at run time rather
# than import, so that a library without them still loads.
set(TALLYFORM_DOVIRIR_RUNTIME_BOUND_ORDINALS 31)

# The scripted double's own functions, exported by name after the library's.
set(TALLYFORM_FAKE_DOVIRIR_EXTRA_EXPORTS
    FakeDovirirReset FakeDovirirGetScript FakeDovirirCallCount FakeDovirirCallAt
    FakeDovirirCountOf FakeDovirirLastOf FakeDovirirClearCalls)

set(TALLYFORM_EXPORTS_DIR ${TALLYFORM_GENERATED_DIR}/exports)

# "TalySendFile" -> "SEND_FILE": the DOVIRIR_ORD_* name of an export.
function(tallyform_ordinal_constant name out)
    string(REGEX REPLACE "^Taly" "" stem "${name}")
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" stem "${stem}")
    string(TOUPPER "${stem}" stem)
    set(${out} "DOVIRIR_ORD_${stem}" PARENT_SCOPE)
endfunction()

# Writes content to file only when it differs, so that nothing is rebuilt
# after a configure step that changed nothing.
function(tallyform_write_if_changed file content)
    if(EXISTS ${file})
        file(READ ${file} old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE ${file} "${content}")
endfunction()

function(tallyform_write_exports)
    set(header "; Written by the configure step from cmake/TallyformExports.cmake; do not edit.\n")
    set(talyfrm2 "${header}LIBRARY TALYFRM2.dll\nEXPORTS\n")
    set(talyfrm2Imports "${header}; Import library of TALYFRM2.dll for host programs. WEP is stdcall: its\n; decorated symbol WEP@4 binds to the undecorated export WEP (dlltool -k).\nLIBRARY TALYFRM2.dll\nEXPORTS\n")
    set(checks "// Written by the configure step from cmake/TallyformExports.cmake; do not edit.\n// The declarations agree with the one list of the modules' exports.\n#include \"tallyform.h\"\n#include \"supportlib/dovirir.h\"\n\nnamespace {\n\n// Bytes a __stdcall function's arguments take on the stack: each one\n// rounded up to 4 bytes.\ntemplate <typename Function>\nstruct StdcallArguments;\ntemplate <typename Result, typename... Arguments>\nstruct StdcallArguments<Result(WINAPI*)(Arguments...)> {\n    static constexpr int bytes = (0 + ... + static_cast<int>((sizeof(Arguments) + 3) / 4 * 4));\n};\n\n}  // namespace\n\n")
    foreach(entry IN LISTS TALLYFORM_TALYFRM2_EXPORTS)
        string(REPLACE " " ";" fields "${entry}")
        list(GET fields 0 ordinal)
        list(GET fields 1 name)
        list(GET fields 2 bytes)
        if(bytes STREQUAL "cdecl")
            string(APPEND talyfrm2 "    ${name}  @${ordinal}\n")
            string(APPEND talyfrm2Imports "    ${name}  @${ordinal}\n")
            string(APPEND checks "static_assert(sizeof(&${name}) != 0, \"${name} is declared\");\n")
        else()
            string(APPEND talyfrm2 "    ${name} = ${name}@${bytes}  @${ordinal}\n")
            string(APPEND talyfrm2Imports "    ${name}@${bytes}  @${ordinal}\n")
            string(APPEND checks "static_assert(StdcallArguments<decltype(&${name})>::bytes == ${bytes}, \"${name} takes ${bytes} bytes of arguments\");\n")
        endif()
    endforeach()

    set(dovirir "${header}LIBRARY DOVIRIR.dll\nEXPORTS\n")
    set(dovirirOlder "${dovirir}")
    set(dovirirImports "${header}; Import library of DOVIRIR.dll: every entry NONAME, so callers bind by ordinal.\nLIBRARY DOVIRIR.dll\nEXPORTS\n")
    foreach(entry IN LISTS TALLYFORM_DOVIRIR_EXPORTS)
        string(REPLACE " " ";" fields "${entry}")
        list(GET fields 0 ordinal)
        list(GET fields 1 name)
        list(GET fields 2 bytes)
        string(APPEND dovirir "    ${name} = ${name}@${bytes}  @${ordinal}\n")
        if(NOT ordinal IN_LIST TALLYFORM_DOVIRIR_RUNTIME_BOUND_ORDINALS)
            string(APPEND dovirirOlder "    ${name} = ${name}@${bytes}  @${ordinal}\n")
        endif()
        string(APPEND dovirirImports "    ${name}@${bytes}  @${ordinal} NONAME\n")
        tallyform_ordinal_constant(${name} constant)
        string(APPEND checks "static_assert(StdcallArguments<decltype(&${name})>::bytes == ${bytes}, \"${name} takes ${bytes} bytes of arguments\");\n")
        string(APPEND checks "static_assert(${constant} == ${ordinal}, \"${constant} is the ordinal of ${name}\");\n")
    endforeach()
    set(fake "${dovirir}")
    set(fakeOlder "${dovirirOlder}")
    # Ordinals of their own, far above the library's: the linker would
    # otherwise number them into the gaps, and the older build would have
    # something at an ordinal it must lack.
    set(extraOrdinal 101)
    foreach(name IN LISTS TALLYFORM_FAKE_DOVIRIR_EXTRA_EXPORTS)
        string(APPEND fake "    ${name}  @${extraOrdinal}\n")
        string(APPEND fakeOlder "    ${name}  @${extraOrdinal}\n")
        math(EXPR extraOrdinal "${extraOrdinal} + 1")
    endforeach()

    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/talyfrm2.def "${talyfrm2}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/talyfrm2_imports.def "${talyfrm2Imports}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/dovirir.def "${dovirir}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/dovirir_imports.def "${dovirirImports}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/fake_dovirir.def "${fake}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/fake_dovirir_older.def "${fakeOlder}")
    tallyform_write_if_changed(${TALLYFORM_EXPORTS_DIR}/exports_check.cpp "${checks}")
endfunction()

tallyform_write_exports()
set(TALLYFORM_TALYFRM2_DEF ${TALLYFORM_EXPORTS_DIR}/talyfrm2.def)
set(TALLYFORM_TALYFRM2_IMPORTS_DEF ${TALLYFORM_EXPORTS_DIR}/talyfrm2_imports.def)
set(TALLYFORM_DOVIRIR_DEF ${TALLYFORM_EXPORTS_DIR}/dovirir.def)
set(TALLYFORM_DOVIRIR_IMPORTS_DEF ${TALLYFORM_EXPORTS_DIR}/dovirir_imports.def)
set(TALLYFORM_FAKE_DOVIRIR_DEF ${TALLYFORM_EXPORTS_DIR}/fake_dovirir.def)
set(TALLYFORM_FAKE_DOVIRIR_OLDER_DEF ${TALLYFORM_EXPORTS_DIR}/fake_dovirir_older.def)
set(TALLYFORM_EXPORTS_CHECK ${TALLYFORM_EXPORTS_DIR}/exports_check.cpp)
