# Runs PROGRAM with the arguments in ARGS (a list separated by |) and checks its exit code
# against STATUS and its standard error against ERROR, whole; its output must match OUTPUT, a
# regular expression, when one is given.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit ${status}, not ${STATUS}\nstdout: ${output}\nstderr: ${error}")
endif()
if(NOT error STREQUAL "${ERROR}")
  message(FATAL_ERROR "stderr reads:\n${error}\nnot:\n${ERROR}")
endif()
if(DEFINED OUTPUT AND NOT output MATCHES "${OUTPUT}")
  message(FATAL_ERROR "stdout does not match ${OUTPUT}:\n${output}")
endif()
