# The version of the kit, from project(): the header's version macros are
# checked against it, a generated header carries it into the modules' version
# resources, and the modules' PE timestamp is chosen here.

# --- include/tallyform.h states the same version ---------------------------
# The header is the host's copy of the number (a host can test it with the
# preprocessor); a release that bumps project() and forgets the header stops
# here instead of shipping two versions.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/tallyform.h _tallyform_version_lines
    REGEX "^#define TALLYFORM_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(_part MAJOR MINOR PATCH)
    set(_header_value "")
    foreach(_line IN LISTS _tallyform_version_lines)
        if(_line MATCHES "^#define TALLYFORM_VERSION_${_part} +([0-9]+)")
            set(_header_value ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(NOT _header_value STREQUAL PROJECT_VERSION_${_part})
        message(FATAL_ERROR "include/tallyform.h says TALLYFORM_VERSION_${_part} "
            "'${_header_value}' but project() says '${PROJECT_VERSION_${_part}}'")
    endif()
endforeach()

# --- The generated header of the version resources -------------------------
set(TALLYFORM_COMPANY_NAME "Tallyform contributors")
set(TALLYFORM_PRODUCT_NAME "Tallyform")
set(TALLYFORM_COPYRIGHT_YEARS "2026")
include(${CMAKE_CURRENT_LIST_DIR}/TallyformCopyright.cmake)
tallyform_copyright_text(TALLYFORM_COPYRIGHT_TEXT "${TALLYFORM_COPYRIGHT_YEARS}" "${TALLYFORM_COMPANY_NAME}")
set(TALLYFORM_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/resources/tallyform_version.h.in
    ${TALLYFORM_GENERATED_DIR}/tallyform_version.h @ONLY)

# --- PE timestamp ----------------------------------------------------------
# The header's TimeDateStamp of both modules. Builds stay reproducible: the
# stamp is not the moment of linking but a fixed point in time, taken at
# configure time from
#   1. SOURCE_DATE_EPOCH, when the environment sets it (the reproducible-builds
#      convention that packagers use), else
#   2. the commit time of the source tree's last commit (git), else
#   3. nothing: the stamp stays 0.
# GNU ld takes SOURCE_DATE_EPOCH for --insert-timestamp; the link step runs
# with it set (LINKER_LAUNCHER), so the same sources give the same bytes.
set(TALLYFORM_PE_TIMESTAMP "" CACHE STRING
    "Seconds since 1970 for the modules' PE timestamp (empty: SOURCE_DATE_EPOCH or the last commit's time)")
set(TALLYFORM_PE_STAMP "${TALLYFORM_PE_TIMESTAMP}")
if(TALLYFORM_PE_STAMP STREQUAL "" AND DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TALLYFORM_PE_STAMP "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(TALLYFORM_PE_STAMP STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE TALLYFORM_PE_STAMP OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE _git_result ERROR_QUIET)
        if(NOT _git_result EQUAL 0)
            set(TALLYFORM_PE_STAMP "")
        endif()
    endif()
endif()
if(NOT TALLYFORM_PE_STAMP MATCHES "^[0-9]+$")
    set(TALLYFORM_PE_STAMP "")
endif()

# Gives a shipped module its timestamp.
function(tallyform_module_version target)
    if(TALLYFORM_PE_STAMP STREQUAL "")
        target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    else()
        target_link_options(${target} PRIVATE -Wl,--insert-timestamp)
        set_target_properties(${target} PROPERTIES
            CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${TALLYFORM_PE_STAMP}"
            C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${TALLYFORM_PE_STAMP}")
    endif()
endfunction()
