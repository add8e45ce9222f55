# The copyright line of the modules' version resources for a company name:
# the name ends the sentence with one full stop, also when the name ends in
# one of its own ("Lunar Works Ltd." gives "... Lunar Works Ltd. MIT
# License.", not "Ltd..").
function(tallyform_copyright_text out years company)
    string(STRIP "${company}" name)
    if(name MATCHES "[.]$")
        set(text "Copyright (C) ${years} ${name} MIT License.")
    else()
        set(text "Copyright (C) ${years} ${name}. MIT License.")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
