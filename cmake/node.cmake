# Node.js builds the front end and runs some peers of the C++ tests. The project's own copy
# (.toolchain/node, which scripts/install-deps.sh installs where the machine's Node.js is too old)
# comes before PATH. Both are looked up again at every configure, so that a copy installed after
# the first one is taken, and a Node.js that is too old stops the configure instead of the build.
find_program(NIMBREL_NODE node NO_CACHE REQUIRED HINTS ${CMAKE_SOURCE_DIR}/.toolchain/node/bin)
execute_process(COMMAND ${NIMBREL_NODE} ${CMAKE_SOURCE_DIR}/scripts/check-node.mjs
  RESULT_VARIABLE node_too_old ERROR_VARIABLE node_complaint)
if(node_too_old)
  message(FATAL_ERROR "${node_complaint}")
endif()
get_filename_component(NIMBREL_NODE_DIR ${NIMBREL_NODE} DIRECTORY)
