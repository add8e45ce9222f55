# Installs the receiver as a Debian system service and packages it:
#   cmake --build build/native && (cd build/native && cpack -G DEB)
# gives tallyform-receiver_<version>_amd64.deb. Everything under the /usr
# prefix but the two conffiles in /etc.
set(_packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

# The manual page, its version filled in and compressed as Debian wants.
configure_file(${_packaging}/tallyform-receiver.1 ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1 @ONLY)
find_program(TALLYFORM_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1.gz
    COMMAND ${TALLYFORM_GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1
            > ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1 VERBATIM)
add_custom_target(receiver_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1.gz)

install(TARGETS tallyform-receiver RUNTIME DESTINATION bin)
install(FILES ${_packaging}/tallyform-receiver.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tallyform-receiver.1.gz DESTINATION share/man/man1)
install(FILES ${_packaging}/receiver.conf DESTINATION /etc/tallyform)
install(FILES ${_packaging}/tallyform-receiver.logrotate DESTINATION /etc/logrotate.d RENAME tallyform-receiver)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/../LICENSE DESTINATION share/doc/tallyform-receiver RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyform-receiver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tallyform contributors <tallyform@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tallyform registration receiver")
set(CPACK_PACKAGE_DESCRIPTION "Receives the registrations games send with the Tallyform card, checks \
each record and keeps it once in an SQLite or PostgreSQL database. Runs as a systemd service with a \
web console, a metrics page and online backups.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The shared libraries' packages, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjs-chart.js, logrotate")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sqlite3, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${_packaging}/conffiles ${_packaging}/postinst ${_packaging}/prerm ${_packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
