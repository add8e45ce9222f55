# The version resources' copyright line for company names with and without
# a full stop of their own. Run with cmake -P.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TallyformCopyright.cmake)

set(cases
    "Tallyform contributors|Copyright (C) 2026 Tallyform contributors. MIT License."
    "Lunar Works Ltd.|Copyright (C) 2026 Lunar Works Ltd. MIT License."
    "Lunar Works Ltd. |Copyright (C) 2026 Lunar Works Ltd. MIT License."
    "Acme Inc|Copyright (C) 2026 Acme Inc. MIT License."
    "A.B.C. Games|Copyright (C) 2026 A.B.C. Games. MIT License.")
set(failed 0)
foreach(case IN LISTS cases)
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} company)
    math(EXPR rest "${bar} + 1")
    string(SUBSTRING "${case}" ${rest} -1 want)
    tallyform_copyright_text(got 2026 "${company}")
    if(NOT got STREQUAL want)
        message(SEND_ERROR "company '${company}': got '${got}', want '${want}'")
        set(failed 1)
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "copyright line wrong")
endif()
