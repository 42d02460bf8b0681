# slidesaver_split_debug(TARGET): after each link, moves the program's debug information
# into TARGET_FILE.debug and leaves a debug link to it in the program, so the program is
# small and gdb still finds its symbols and lines (beside it, or in .debug/ beside it).
function(slidesaver_split_debug target)
  if(NOT SLIDESAVER_SPLIT_DEBUG)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
            $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug
            --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Installs the debug file of `target` into DESTINATION/.debug, where gdb looks for it.
function(slidesaver_install_debug target destination)
  if(SLIDESAVER_SPLIT_DEBUG)
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION ${destination}/.debug
            COMPONENT Debug)
  endif()
endfunction()
