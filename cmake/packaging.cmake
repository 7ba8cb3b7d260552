# Installing and packaging: the program, its two systemd units and the README, and a Debian
# package of them built by CPack (scripts/package).

include(GNUInstallDirs)
set(VEXMOOR_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Where the systemd units are installed, under the install prefix")

install(TARGETS vexmoor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The units name the program where this install puts it, so they are written when it runs,
# for its prefix: /usr in the package, whatever "cmake --install --prefix" names otherwise.
install(CODE "
  set(VEXMOOR_UNIT_SOURCE \"${PROJECT_SOURCE_DIR}/packaging/vexmoor.service.in\")
  set(VEXMOOR_UNIT_WORK \"${PROJECT_BINARY_DIR}/units\")
  set(VEXMOOR_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VEXMOOR_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(VEXMOOR_UNIT_DIR \"${VEXMOOR_UNIT_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_units.cmake\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmoor)
set(CPACK_PACKAGE_VENDOR Vexmoor)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tribes 2 server administration and IRC match announcer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vexmoor keeps a session with a Tribes 2 dedicated server's telnet remote console and\n\
announces its matches in an IRC channel. It runs as a window program or as a system\n\
service, one instance per game server (vexmoor@NAME.service on /etc/vexmoor/NAME.ini).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vexmoor developers <vexmoor@vexmoor.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries from what the program links; adduser for the maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/prerm;${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Installed for the package's prefix, not into it, so that the units name /usr/bin/vexmoor.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
