# Run by "cmake --install" (and so by CPack): writes vexmoor.service and vexmoor@.service from
# packaging/vexmoor.service.in for the prefix of this install and installs them. Set by the
# caller: VEXMOOR_UNIT_SOURCE, VEXMOOR_UNIT_WORK, VEXMOOR_BINDIR, VEXMOOR_DOCDIR, VEXMOOR_UNIT_DIR.

set(VEXMOOR_PROGRAM "${CMAKE_INSTALL_PREFIX}/${VEXMOOR_BINDIR}/vexmoor")
set(VEXMOOR_DOC "${CMAKE_INSTALL_PREFIX}/${VEXMOOR_DOCDIR}")

# One game server: /etc/vexmoor/vexmoor.ini, state in /var/lib/vexmoor.
set(UNIT_DESCRIPTION "Vexmoor: Tribes 2 server administration and IRC match announcer")
set(UNIT_EXAMPLE vexmoor)
set(SETTINGS_NAME vexmoor)
set(STATE_DIRECTORY vexmoor)
configure_file("${VEXMOOR_UNIT_SOURCE}" "${VEXMOOR_UNIT_WORK}/vexmoor.service" @ONLY)

# One game server per instance NAME: /etc/vexmoor/NAME.ini, state in /var/lib/vexmoor/NAME.
set(UNIT_DESCRIPTION "Vexmoor for the game server %i: Tribes 2 server administration and IRC match announcer")
set(UNIT_EXAMPLE vexmoor@NAME)
set(SETTINGS_NAME %i)
set(STATE_DIRECTORY vexmoor/%i)
configure_file("${VEXMOOR_UNIT_SOURCE}" "${VEXMOOR_UNIT_WORK}/vexmoor@.service" @ONLY)

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VEXMOOR_UNIT_DIR}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${VEXMOOR_UNIT_WORK}/vexmoor.service" "${VEXMOOR_UNIT_WORK}/vexmoor@.service")
