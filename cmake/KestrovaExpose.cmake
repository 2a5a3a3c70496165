# kestrova_expose(<target> <folder> [AS <name>])
#
# Makes <folder> (relative to the source root) the only project folder that
# <target> and its users can include from, under its own path:
#   kestrova_expose(bookkeeping_logic bookkeeping/logic)
#   -> #include "bookkeeping/logic/JournalQuery.h"
# Each target gets an include root of its own in the build tree holding one
# link to its folder, so a header of a library that is not linked cannot be
# found: the include path proves the dependency.
function(kestrova_expose target folder)
  cmake_parse_arguments(E "" "AS" "" ${ARGN})
  set(name ${folder})
  if(E_AS)
    set(name ${E_AS})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
