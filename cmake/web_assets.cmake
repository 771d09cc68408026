# The front end is built with Vite and embedded into the program, Brotli-compressed.
file(GLOB_RECURSE NIMBREL_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.svelte ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/static/*)
list(FILTER NIMBREL_WEB_SOURCES EXCLUDE REGEX "/web/(node_modules|build|\\.svelte-kit)/")
list(FILTER NIMBREL_WEB_SOURCES EXCLUDE REGEX "\\.test\\.ts$")
set(NIMBREL_WEB_STAMP ${CMAKE_BINARY_DIR}/web-build.stamp)
add_custom_command(OUTPUT ${NIMBREL_WEB_STAMP}
  # Several builds may share this source tree; one front-end build at a time. npm and the tools
  # it starts find node on PATH: the one cmake/node.cmake found goes first.
  COMMAND ${CMAKE_COMMAND} -E env "PATH=${NIMBREL_NODE_DIR}:$ENV{PATH}"
    flock /tmp/nimbrel-web-build.lock npm run --silent build
  COMMAND ${CMAKE_COMMAND} -E touch ${NIMBREL_WEB_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
  DEPENDS ${NIMBREL_WEB_SOURCES} ${CMAKE_SOURCE_DIR}/web/package-lock.json ${CMAKE_SOURCE_DIR}/config/settings.json
  COMMENT "Building the front end"
  VERBATIM)

add_executable(embed_assets ${CMAKE_SOURCE_DIR}/scripts/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

set(NIMBREL_ASSETS_CPP ${NIMBREL_GENERATED_DIR}/embedded_assets.cpp)
add_custom_command(OUTPUT ${NIMBREL_ASSETS_CPP}
  COMMAND embed_assets ${CMAKE_SOURCE_DIR}/web/build ${NIMBREL_ASSETS_CPP}
  DEPENDS embed_assets ${NIMBREL_WEB_STAMP}
  COMMENT "Embedding the front end"
  VERBATIM)
add_library(nimbrel_assets STATIC ${NIMBREL_ASSETS_CPP})
target_include_directories(nimbrel_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
