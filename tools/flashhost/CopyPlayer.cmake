# Copies the player's files (scripts, WebAssembly, licences) when they are installed.
if(NOT EXISTS "${SRC}/ruffle.js")
  message(WARNING "The Flash player (Ruffle) is not installed in ${SRC}: savers with Flash "
    "slides will report the missing player and end with status 3. Run scripts/install-deps.sh.")
  return()
endif()
file(GLOB files "${SRC}/*.js" "${SRC}/*.wasm" "${SRC}/LICENSE*" "${SRC}/package.json")
file(MAKE_DIRECTORY "${DST}")
file(COPY ${files} DESTINATION "${DST}")
