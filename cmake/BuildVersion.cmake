# The version a program carries lives in one generated source (and, on Windows, the program's
# version resource), never in a compile definition: a second version of the client is then one
# small source, one resource and a link, and nothing else in the tree is compiled again.
#
#   tarnwick_version_files(<program> <major.minor.patch> <build number> <cpp var> <rc var>)
# writes build_version_<program>.cpp (defining builtVersion(), see src/platform/build_version.h)
# and version_<program>.rc into the current binary folder and names them in the two variables.
#
# The platform library links one for the build's own version (tarnwick_version), so that every
# program that reads the version (the tests, the benchmarks) has one. Each client program
# (src/app) lists its own among its sources: the linker takes that definition and never looks
# for the library's.
function(tarnwick_version_files program version build cpp_var rc_var)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "${program}: the version \"${version}\" is not major.minor.patch")
  endif()
  set(version_major ${CMAKE_MATCH_1})
  set(version_minor ${CMAKE_MATCH_2})
  set(version_patch ${CMAKE_MATCH_3})
  if(NOT build MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${program}: the build number \"${build}\" is not a whole number")
  endif()
  set(version_build ${build})
  set(version_program ${program})
  set(here "${PROJECT_SOURCE_DIR}/cmake/version")
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/build_version_${program}.cpp")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/version_${program}.rc")
  configure_file("${here}/build_version.cpp.in" "${cpp}" @ONLY)
  configure_file("${here}/version.rc.in" "${rc}" @ONLY)
  # A few lines: the precompiled toolkit headers would cost more than they save.
  set_source_files_properties("${cpp}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set(${cpp_var} "${cpp}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()
