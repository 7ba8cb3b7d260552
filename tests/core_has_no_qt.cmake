# Fails when a core source includes a Qt header: only platform/qt, app and ui may.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/console/* ${SOURCE_DIR}/src/matchlog/* ${SOURCE_DIR}/src/config/*
  ${SOURCE_DIR}/src/irc/* ${SOURCE_DIR}/src/reporting/* ${SOURCE_DIR}/src/admin/*
  ${SOURCE_DIR}/src/history/* ${SOURCE_DIR}/src/platform/* ${SOURCE_DIR}/src/lookup/*)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "/src/platform/qt/" OR NOT source MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "Qt headers in the core:\n${text}")
endif()
