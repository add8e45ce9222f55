# Writes the resource script and its identifiers into a C++ source as two
# texts, so that the tests compare the screens with the script itself (the
# test programs run under Wine, where the source tree has no fixed path).
# Run with -DSCRIPT=<talyfrm2.rc> -DHEADER=<resource.h> -DOUT=<source>.
file(READ ${SCRIPT} script)
file(READ ${HEADER} header)
set(text "// Generated from ${SCRIPT} and ${HEADER}; do not edit.\n")
string(APPEND text "extern const char ResourceScriptText[];\nextern const char ResourceHeaderText[];\n")
string(APPEND text "const char ResourceScriptText[] = R\"tfrc(${script})tfrc\";\n")
string(APPEND text "const char ResourceHeaderText[] = R\"tfrc(${header})tfrc\";\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
