# Runs vexmoor --replay on DATA/STREAM.log with DATA/MATCH.ini and the options of
# DATA/MATCH.args (if any), and compares its output with DATA/MATCH.expected.
set(args "")
if(EXISTS ${DATA}/${MATCH}.args)
  file(READ ${DATA}/${MATCH}.args args)
  string(STRIP "${args}" args)
  separate_arguments(args)
endif()
execute_process(
  COMMAND ${PROGRAM} --replay ${DATA}/${STREAM}.log --config ${DATA}/${MATCH}.ini ${args}
  OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vexmoor --replay exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${DATA}/${MATCH}.expected
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "replay of ${MATCH} differs from ${MATCH}.expected; output in ${OUTPUT}")
endif()
