# Precompiled toolkit headers, for GCC (the Linux builds and the Windows cross build): parsing the
# toolkit's headers takes most of each file's compile time. Two header sets are compiled once per
# build tree, one for targets without widgets and one for targets with them, and every C++ target
# that links the toolkit reuses the one that matches it. Targets without the toolkit (the
# stand-alone helper programs) compile as before. -Winvalid-pch (with warnings as errors) stops
# the build should a target's flags ever not match its set.
#
# The compiler cache keeps working: the set's compile is cached like any other, so a fresh clone
# gets the same set back and every file that reads it hits the cache too (see the launcher's
# sloppiness settings in the top-level CMakeLists.txt).
option(TARNWICK_PCH "Precompile the toolkit's headers (GCC only)" ON)
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

# Every build-system target defined in `dir` and the folders below it.
function(_tarnwick_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tarnwick_targets_below("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The file that automoc compiles for a target's headers holds nothing when no header of the target
# declares a meta-object (the sources include their own moc output): then it is compiled without
# the precompiled set, whose loading would be nearly all of its cost. Automoc reads the headers
# listed among the sources and the header beside each source file.
function(_tarnwick_skip_pch_for_empty_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(headers "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE source)
    if(source MATCHES "\\.(h|hpp)$")
      list(APPEND headers "${source}")
    else()
      cmake_path(REPLACE_EXTENSION source ".h" OUTPUT_VARIABLE beside)
      list(APPEND headers "${beside}")
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    if(EXISTS "${header}")
      file(STRINGS "${header}" meta REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
      if(meta)
        return()
      endif()
    endif()
  endforeach()
  set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(tarnwick_precompile_headers)
  if(NOT TARNWICK_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(here "${CMAKE_SOURCE_DIR}/cmake/precompiled")
  add_library(tarnwick_pch_core STATIC "${here}/anchor.cpp")
  target_link_libraries(tarnwick_pch_core PRIVATE tarnwick_flags Qt6::Core QCoro6::Core)
  target_precompile_headers(tarnwick_pch_core PRIVATE "${here}/core.h")
  add_library(tarnwick_pch_widgets STATIC "${here}/anchor.cpp")
  set_target_properties(tarnwick_pch_core tarnwick_pch_widgets PROPERTIES AUTOMOC OFF)
  target_link_libraries(tarnwick_pch_widgets PRIVATE tarnwick_flags Qt6::Widgets QCoro6::Core)
  target_precompile_headers(tarnwick_pch_widgets PRIVATE "${here}/widgets.h")

  _tarnwick_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^tarnwick_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # A Windows GUI program gets Qt's entry point, whose QT_NEEDS_QMAIN the sets were not made
    # with (two small files).
    get_target_property(gui_program ${target} WIN32_EXECUTABLE)
    # A target that reads the toolkit's headers with switches of its own sets TARNWICK_PCH OFF.
    get_target_property(wanted ${target} TARNWICK_PCH)
    if(gui_program OR wanted STREQUAL "OFF")
      continue()
    endif()
    # What it links, directly or through the project's libraries (cmake/LayerCheck.cmake).
    set(reached "")
    _tarnwick_collect_links(${target} reached)
    if(NOT tarnwick_flags IN_LIST reached OR NOT Qt6::Core IN_LIST reached)
      continue()
    endif()
    if(Qt6::Widgets IN_LIST reached)
      target_precompile_headers(${target} REUSE_FROM tarnwick_pch_widgets)
    else()
      target_precompile_headers(${target} REUSE_FROM tarnwick_pch_core)
    endif()
    _tarnwick_skip_pch_for_empty_moc(${target})
  endforeach()
endfunction()
