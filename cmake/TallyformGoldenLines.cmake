# The golden record lines (tests/data/golden_record_line*.txt), the bytes a
# registration's record file must hold, shared by the sender's and the
# receiver's tests. tallyform_golden_lines(<directory>) writes
# golden_record_lines.h there, each file as a terminated char array, so that
# the tests compare against the very bytes of the files wherever they run.
get_filename_component(TALLYFORM_GOLDEN_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/data ABSOLUTE)

function(tallyform_golden_array variable file out)
    file(READ ${TALLYFORM_GOLDEN_DIR}/${file} bytes HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " bytes "${bytes}")
    set(${out} "${${out}}inline constexpr char ${variable}[] = {${bytes}'\\0'};\n" PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TALLYFORM_GOLDEN_DIR}/${file})
endfunction()

function(tallyform_golden_lines directory)
    set(text "// Generated from tests/data/golden_record_line*.txt; edit those files.\n#pragma once\n")
    tallyform_golden_array(GoldenRecordLine golden_record_line.txt text)
    tallyform_golden_array(GoldenRecordLineNoHardware golden_record_line_no_hardware.txt text)
    file(WRITE ${directory}/golden_record_lines.h.new "${text}")
    file(COPY_FILE ${directory}/golden_record_lines.h.new ${directory}/golden_record_lines.h ONLY_IF_DIFFERENT)
endfunction()
