# kestrova_add_test(<name> LABEL unit|gui|x11|e2e SOURCES ... [LIBS ...] [TIMEOUT s])
#
# unit  - logic only, no display
# gui   - widgets under the offscreen platform
# x11   - needs the real X session (Xvfb + openbox + tint2) of scripts/x11-session
# e2e   - the real executables, driven in the X session
function(kestrova_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # What several folders' tests share: #include "common/...".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
      KESTROVA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      KESTROVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(env "")
  if(T_LABEL STREQUAL "unit" OR T_LABEL STREQUAL "gui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${env}")
  if(T_LABEL STREQUAL "x11" OR T_LABEL STREQUAL "e2e")
    # One X session is shared: its tests take turns (this also keeps two
    # programs' windows of the same title from meeting). Setting another
    # RESOURCE_LOCK on such a test would replace this one: append instead.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK xsession)
  endif()
endfunction()
