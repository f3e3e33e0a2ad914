# SPDX-License-Identifier: GPL-3.0-or-later
# Installation in the Debian places, and the two .deb files built from it (cpack): tarvo (the
# module, tarvo-snmp, tarvo-tftpd, tarvo-station) and tarvo-sim (the simulated access point).
#   cmake --install build                 everything under the prefix, the settings file in
#                                         /etc/tarvo (the module reads it there)
#   cpack --config build/CPackConfig.cmake   tarvo_<version>_<arch>.deb and
#                                         tarvo-sim_<version>_<arch>.deb; installing tarvo sets
#                                         up UDP port 69, removing it takes the port back
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tarvo)
set(doc ${CMAKE_INSTALL_DATADIR}/doc/tarvo)
set(sim_doc ${CMAKE_INSTALL_DATADIR}/doc/tarvo-sim)
set(staged ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS tarvo-module tarvo-snmp tarvo-tftpd tarvo-station RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The module itself, which the launcher bin/tarvo-module starts with the station's switches.
install(TARGETS tarvo-module-bin RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarvo)
install(FILES ${message_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo/errmsg)
install(FILES packaging/tarvo-module.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvo-module.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/registry.ini DESTINATION /etc/tarvo)
install(DIRECTORY DESTINATION /etc/tarvo/devices)
install(FILES examples/127.0.0.1.cfg DESTINATION ${doc}/examples)

# The package's metadata for software centres; screenshots are named by their place in the
# repository below the address its files are served from.
set(TARVO_SOURCE_URL "https://tarvo.invalid/source" CACHE STRING
    "Web address the repository's files are served from (the metadata's screenshots)")
configure_file(packaging/tarvo-module.metainfo.xml.in ${staged}/invalid.tarvo.module.metainfo.xml @ONLY)
install(FILES ${staged}/invalid.tarvo.module.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(TARGET tarvo-sim)
  install(TARGETS tarvo-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tarvo-sim)
  install(FILES sim/tarvo-model.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo-sim COMPONENT tarvo-sim)
endif()

# Man pages, changelog and copyright the way Debian ships them: compressed without a time
# stamp, made when installing so that no build target has to produce them.
set(man_pages tarvo-module.1 tarvo-snmp.1 tarvo-station.1 tarvo-tftpd.8 tarvo-sim.1)
set(gzipped ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog)
foreach(page ${man_pages})
  list(APPEND gzipped ${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/${page})
endforeach()
# Each is written under a name of its own and renamed, so that two packagings at once (the
# package tests) never read one half written.
install(CODE "
  foreach(f ${gzipped})
    get_filename_component(name \${f} NAME)
    execute_process(COMMAND mktemp ${staged}/\${name}.XXXXXX OUTPUT_VARIABLE part OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -9nc \${f} OUTPUT_FILE \${part} COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME \${part} ${staged}/\${name}.gz)
  endforeach()
" ALL_COMPONENTS)
install(FILES ${staged}/tarvo-module.1.gz ${staged}/tarvo-snmp.1.gz ${staged}/tarvo-station.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/tarvo-tftpd.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES ${staged}/changelog.gz packaging/debian/copyright DESTINATION ${doc})
install(FILES ${staged}/tarvo-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tarvo-sim)
install(FILES ${staged}/changelog.gz packaging/debian/copyright DESTINATION ${sim_doc} COMPONENT tarvo-sim)

# The release the changelog names is the one the programs report.
file(STRINGS packaging/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tarvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with \"${changelog_head}\", not version ${PROJECT_VERSION}")
endif()

# The service unit names the program by its installed path, known only when installing.
set(unit_in ${CMAKE_CURRENT_SOURCE_DIR}/packaging/systemd/tarvo-tftpd.service.in)
set(unit_out ${staged}/tarvo-tftpd.service)
install(CODE "
  set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  execute_process(COMMAND mktemp ${unit_out}.XXXXXX OUTPUT_VARIABLE part OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(\"${unit_in}\" \"\${part}\" @ONLY)
  file(RENAME \"\${part}\" \"${unit_out}\")
")
install(FILES ${unit_out} packaging/systemd/tarvo-tftpd.socket DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR "Tarvo")
set(CPACK_PACKAGE_CONTACT "Tarvo maintainers <maintainers@tarvo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tarvo tarvo-sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SOURCE tarvo)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_TARVO_PACKAGE_NAME tarvo)
set(CPACK_DEBIAN_TARVO_DESCRIPTION "management module for the Tarvo wireless access point
A network-management station starts one module per access point. The
module talks SNMP to the device, shows and changes its settings, and moves
files over TFTP through tarvo-tftpd, the TFTP service on UDP port 69 that
every running module shares. tarvo-snmp runs the same SNMP requests from
the command line; tarvo-station finds the access points on a network and
watches the fleet they make up.")
# setcap for the maintainer script.
set(CPACK_DEBIAN_TARVO_PACKAGE_DEPENDS "libcap2-bin")
set(CPACK_DEBIAN_TARVO-SIM_PACKAGE_NAME tarvo-sim)
set(CPACK_DEBIAN_TARVO-SIM_PACKAGE_SECTION net)
set(CPACK_DEBIAN_TARVO-SIM_DESCRIPTION "simulated Tarvo wireless access point
An SNMP v1, v2c and v3 agent with the Tarvo's variables and behaviour:
pending and active settings, restarts, scans, row commands and TFTP
transfers as the device makes them. Administrators try the management
module's pages against it before touching a real device.")

set(BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
foreach(script postinst prerm postrm)
  configure_file(packaging/debian/${script} ${staged}/debian/${script} @ONLY)
  list(APPEND CPACK_DEBIAN_TARVO_PACKAGE_CONTROL_EXTRA ${staged}/debian/${script})
endforeach()
list(APPEND CPACK_DEBIAN_TARVO_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/conffiles)
include(CPack)
