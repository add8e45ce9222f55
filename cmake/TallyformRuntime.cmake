# tallyform_copy_runtime(<target> [PRODUCT_INI <file>] [DOVIRIR_INI <file>])
#
# After every build of the host <target>, copies what the game ships beside
# its executable: TALYFRM2.dll, DOVIRIR.dll and the product description as
# product.ini (the host's own PRODUCT_INI, else the kit's sample), plus the
# support library's settings as dovirir.ini when DOVIRIR_INI is given.
#
# Works with the installed package (find_package(Tallyform)) and with the
# source tree added by add_subdirectory: both give Tallyform::Tallyform and
# Tallyform::DOVIRIR.
function(tallyform_copy_runtime target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PRODUCT_INI;DOVIRIR_INI" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tallyform_copy_runtime: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_PRODUCT_INI)
        get_target_property(arg_PRODUCT_INI Tallyform::Tallyform TALLYFORM_SAMPLE_PRODUCT_INI)
    endif()
    get_filename_component(productIni "${arg_PRODUCT_INI}" ABSOLUTE)
    set(dovirirIniCommand "")
    if(arg_DOVIRIR_INI)
        get_filename_component(dovirirIni "${arg_DOVIRIR_INI}" ABSOLUTE)
        set(dovirirIniCommand COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${dovirirIni} $<TARGET_FILE_DIR:${target}>/dovirir.ini)
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            $<TARGET_FILE:Tallyform::Tallyform> $<TARGET_FILE:Tallyform::DOVIRIR>
            $<TARGET_FILE_DIR:${target}>
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${productIni} $<TARGET_FILE_DIR:${target}>/product.ini
        ${dovirirIniCommand}
        COMMENT "Tallyform runtime beside ${target}"
        VERBATIM)
endfunction()
