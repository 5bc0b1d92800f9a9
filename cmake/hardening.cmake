# Hardens the optimised builds as Debian hardens its own packages: checked string and memory
# calls where the compiler knows the sizes, stack canaries, and relocations resolved at start
# and then made read-only. It applies to every target, so the tests run on the same code the
# package ships.
#
# Only optimised builds: the checked calls need the optimiser, and glibc warns (an error with
# warnings as errors) when they are asked for without it. Only GCC and Clang on ELF systems:
# the flags are theirs, and the linker options are the ELF linker's. Sanitizer builds keep
# their own checks, which these would partly hide.
option(PAGEBUILDER_HARDENING
       "Harden optimised GCC and Clang builds on ELF systems (fortified calls, stack canaries, RELRO and BIND_NOW)"
       ON)

if(NOT PAGEBUILDER_HARDENING
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"
   OR NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF"
   OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

set(in_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# A compiler that defines _FORTIFY_SOURCE itself would warn at a second definition.
add_compile_options("$<${in_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                    "$<${in_optimised}:-fstack-protector-strong>")
add_link_options("$<${in_optimised}:LINKER:-z,relro,-z,now>")
