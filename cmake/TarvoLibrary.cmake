# SPDX-License-Identifier: GPL-3.0-or-later
# tarvo_library(<target> DEPS <targets...>)
# A subsystem library built from every .cpp/.h/.ui in the calling folder (not recursive),
# so adding a class is adding its two files (three with a Designer form: ClassName.ui, whose
# generated ui_ClassName.h the class includes).
function(tarvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    add_library(${target} STATIC ${all})
    set_target_properties(${target} PROPERTIES AUTOUIC ON)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    # Headers only (or nothing yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarvo_gtest(<target> SOURCES <files...> DEPS <targets...> [LABELS <labels...>])
# One GoogleTest executable registered with CTest test by test.
function(tarvo_gtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The environment goes through env(1) as the test launcher: a list in the ENVIRONMENT
  # property of discovered tests would be split at its semicolons.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=offscreen;TARVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()
