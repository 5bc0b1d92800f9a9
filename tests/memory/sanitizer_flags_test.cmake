# cmake -P: the flags that ask for a sanitizer are found in every variable that reaches the
# compiler or the linker, and flags that turn none on are let through.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sanitizer_flags.cmake)

set(failures 0)
# Sets `variable` to `flags` alone, and expects `expected` ("" for none) to be found when the
# configurations `configs` (a ;-list) are built.
function(expect expected variable flags configs)
  set(${variable} "${flags}")
  set(found "(not set)")
  pagebuilder_sanitizer_flags(found ${configs})
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "${variable}=\"${flags}\" building \"${configs}\": "
                       "found \"${found}\", expected \"${expected}\"")
  endif()
endfunction()

# expected                                  variable                             flags                                  configurations
expect(CMAKE_CXX_FLAGS                      CMAKE_CXX_FLAGS                      "-O1 -fsanitize=address"               "")
expect(CMAKE_CXX_FLAGS                      CMAKE_CXX_FLAGS                      "-fsanitize=fuzzer-no-link,address"    "Debug")
expect(CMAKE_CXX_FLAGS_RELWITHDEBINFO       CMAKE_CXX_FLAGS_RELWITHDEBINFO       "-O2 -g -fsanitize=address"            "RelWithDebInfo")
expect(CMAKE_CXX_FLAGS_DEBUG                CMAKE_CXX_FLAGS_DEBUG                "-g -fsanitize=thread"                 "Debug")
expect(CMAKE_CXX_FLAGS_MINSIZEREL           CMAKE_CXX_FLAGS_MINSIZEREL           "-Os\t-fsanitize=memory"               "Debug;MinSizeRel")
expect(CMAKE_CXX_FLAGS_RELEASE              CMAKE_CXX_FLAGS_RELEASE              "/O2 /fsanitize=address"               "Release")
expect(CMAKE_EXE_LINKER_FLAGS               CMAKE_EXE_LINKER_FLAGS               "-fsanitize=address,undefined"         "")
expect(CMAKE_EXE_LINKER_FLAGS_RELEASE       CMAKE_EXE_LINKER_FLAGS_RELEASE       "-fsanitize=address"                   "Release")
expect(CMAKE_SHARED_LINKER_FLAGS            CMAKE_SHARED_LINKER_FLAGS            "-fsanitize=address"                   "")
expect(CMAKE_MODULE_LINKER_FLAGS_DEBUG      CMAKE_MODULE_LINKER_FLAGS_DEBUG      "-fsanitize=hwaddress"                 "Debug")
# Flags of a configuration that is not built, and flags that turn no sanitizer on.
expect(""                                   CMAKE_CXX_FLAGS_DEBUG                "-fsanitize=address"                   "Release")
expect(""                                   CMAKE_CXX_FLAGS                      "-O2 -fno-sanitize=all"                "")
expect(""                                   CMAKE_CXX_FLAGS                      "-fsanitize-recover=all -fno-omit-frame-pointer" "")
expect(""                                   CMAKE_CXX_FLAGS                      "-DNAME=-fsanitize=address"            "")
expect(""                                   CMAKE_CXX_FLAGS                      ""                                     "RelWithDebInfo")
