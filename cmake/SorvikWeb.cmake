# The front-end is built by Vite into build/web-dist; later steps embed it.
find_program(NPX npx REQUIRED)
file(GLOB_RECURSE SORVIK_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.jsx ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.html)
list(FILTER SORVIK_WEB_SOURCES EXCLUDE REGEX "\\.test\\.jsx?$")
set(SORVIK_WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
add_custom_command(
  OUTPUT ${SORVIK_WEB_DIST}/index.html
  COMMAND ${CMAKE_COMMAND} -E env SORVIK_WEB_OUT=${SORVIK_WEB_DIST} ${NPX} --no-install vite build --logLevel warn
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${SORVIK_WEB_SOURCES} ${CMAKE_SOURCE_DIR}/vite.config.js ${CMAKE_SOURCE_DIR}/package.json
    ${CMAKE_SOURCE_DIR}/tools/licences/licences.js ${CMAKE_SOURCE_DIR}/tools/identity/identity.js
    ${CMAKE_SOURCE_DIR}/src/host/labels.json
  COMMENT "Building the front-end")
add_custom_target(web ALL DEPENDS ${SORVIK_WEB_DIST}/index.html)
