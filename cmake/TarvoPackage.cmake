# Installation in the Debian places, and the .deb built from it (cpack).
#   cmake --install build                 programs, message files, desktop entry, icon, man
#                                         pages and the systemd units under the prefix
#   cpack --config build/CPackConfig.cmake   tarvo_<version>_<arch>.deb, whose install sets
#                                         up UDP port 69 and whose removal takes it back
include(GNUInstallDirs)

install(TARGETS tarvo-module tarvo-snmp tarvo-tftpd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The module itself, which the launcher bin/tarvo-module starts with the station's switches.
install(TARGETS tarvo-module-bin RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarvo)
install(FILES ${message_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo/errmsg)
install(FILES packaging/tarvo-module.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvo-module.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/man/tarvo-module.1 packaging/man/tarvo-snmp.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/man/tarvo-tftpd.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)

# The service unit names the program by its installed path, known only when installing.
set(unit_in ${CMAKE_CURRENT_SOURCE_DIR}/packaging/systemd/tarvo-tftpd.service.in)
set(unit_out ${CMAKE_BINARY_DIR}/packaging/tarvo-tftpd.service)
install(CODE "
  set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${unit_in}\" \"${unit_out}\" @ONLY)
")
install(FILES ${unit_out} packaging/systemd/tarvo-tftpd.socket DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR "Tarvo")
set(CPACK_PACKAGE_CONTACT "Tarvo maintainers <maintainers@tarvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "management module for the Tarvo wireless access point")
set(CPACK_PACKAGE_DESCRIPTION "A network-management station starts one module per access point. \
The module talks SNMP to the device, shows and changes its settings, and moves files over TFTP \
through tarvo-tftpd, the TFTP service on UDP port 69 that every running module shares.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap for the maintainer script.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)
set(BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
foreach(script postinst prerm postrm)
  configure_file(packaging/debian/${script} ${CMAKE_BINARY_DIR}/packaging/debian/${script} @ONLY)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/debian/${script})
endforeach()
include(CPack)
