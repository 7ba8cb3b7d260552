# Replays DATA/ctf_match.log into the SQLite history DB with vexmoor --replay --history, then
# reads it back twice: with --history DB, and with --history --config of settings whose
# historyfile is DB. Each must show the recorded match.
file(REMOVE ${DB} ${DB}-wal ${DB}-shm)
execute_process(
  COMMAND ${PROGRAM} --replay ${DATA}/ctf_match.log --config ${DATA}/ctf_match.ini --history ${DB}
  OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT error STREQUAL "")
  message(FATAL_ERROR "vexmoor --replay --history exited with ${status}: ${error}")
endif()
if(NOT output MATCHES "\nhistory: 1 match written to ${DB}\n$")
  message(FATAL_ERROR "the replay did not say that its match was written:\n${output}")
endif()
get_filename_component(folder ${DB} DIRECTORY)
file(WRITE ${folder}/replayed.ini "[data]\nhistoryfile=${DB}\n")
foreach(read "--history|${DB}" "--history|--config|${folder}/replayed.ini")
  string(REPLACE "|" ";" args "${read}")
  execute_process(COMMAND ${PROGRAM} ${args} --format csv
                  OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT error STREQUAL "")
    message(FATAL_ERROR "vexmoor ${args} exited with ${status}: ${error}")
  endif()
  if(NOT output MATCHES "Z,,Katabatic,,Storm,101,Inferno,0,5\r?\n")
    message(FATAL_ERROR "vexmoor ${args} did not read the replayed match back:\n${output}")
  endif()
endforeach()
