# Run by CPack on the staged files before it makes the .deb: what Debian expects of a
# package that debhelper would otherwise do.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}/usr")
  # Older CPack stages under the package name.
  file(GLOB stage_dirs LIST_DIRECTORIES true "${stage}/*")
  foreach(dir IN LISTS stage_dirs)
    if(IS_DIRECTORY "${dir}/usr")
      set(stage "${dir}")
    endif()
  endforeach()
endif()
set(doc "${stage}/usr/share/doc/slidesaver")
file(MAKE_DIRECTORY "${doc}")

find_program(GZIP gzip REQUIRED)
function(gzip_file file)
  execute_process(COMMAND "${GZIP}" -9nf "${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB pages "${stage}/usr/share/man/man1/*.1")
foreach(page IN LISTS pages)
  gzip_file("${page}")
endforeach()

set(RUFFLE_VERSION unknown)
if(EXISTS "${CPACK_SLIDESAVER_RUFFLE_DIR}/package.json")
  file(READ "${CPACK_SLIDESAVER_RUFFLE_DIR}/package.json" ruffle_json)
  string(JSON RUFFLE_VERSION ERROR_VARIABLE json_error GET "${ruffle_json}" version)
endif()
configure_file("${CPACK_SLIDESAVER_SOURCE_DIR}/cmake/packaging/copyright.in" "${doc}/copyright"
               @ONLY)

# A native package: its changelog is changelog.gz. The date follows SOURCE_DATE_EPOCH when
# set, for a reproducible package.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
configure_file("${CPACK_SLIDESAVER_SOURCE_DIR}/cmake/packaging/changelog.in"
               "${doc}/changelog" @ONLY)
gzip_file("${doc}/changelog")

# Files 0644, folders and programs 0755, whatever the umask of the build.
execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${stage}")
