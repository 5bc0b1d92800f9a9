# Finds where a build asks for a sanitizer (AddressSanitizer, ThreadSanitizer, libFuzzer's
# instrumentation and the like), which must see every block that the program allocates: the
# flags for the compiler and for each kind of link, common and of each configuration built.
# Sets `out` to the first variable whose flags name one, or to nothing; the configurations
# follow `out`. Needs no project, so that a script can test it.
function(pagebuilder_sanitizer_flags out)
  set(kinds CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS
            CMAKE_MODULE_LINKER_FLAGS)
  set(names ${kinds})
  foreach(config IN LISTS ARGN)
    string(TOUPPER "${config}" config)
    list(TRANSFORM kinds APPEND _${config} OUTPUT_VARIABLE of_config)
    list(APPEND names ${of_config})
  endforeach()
  foreach(name IN LISTS names)
    # -fsanitize=... for gcc and clang, /fsanitize=... for MSVC; -fno-sanitize=... and
    # -fsanitize-recover=... turn nothing on.
    if(" ${${name}}" MATCHES "[ \t][-/]fsanitize=")
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
