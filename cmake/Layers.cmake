# Every folder under src/ is one layer: a static library (or a program) whose headers the code
# reaches as "<folder>/<file>.h". Instead of one include path for all of src/, each layer gets an
# include root of its own in the build tree that holds only its folder, as a link:
#   build/<preset>/include/<layer>/<folder> -> src/<folder>
# A target sees the roots of the layers it links and no others, so an include that reaches up
# (or sideways to a layer it does not link) fails to compile: "No such file or directory".

# archvane_include_root(<target> <layer>): gives <target> the root of the current source folder.
function(archvane_include_root target layer)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${layer})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL EXECUTABLE)
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# archvane_layer(<layer> <sources>…): the static library archvane_<layer> of the current folder.
# Its links, each to a layer below it, are written next to the call.
function(archvane_layer layer)
  add_library(archvane_${layer} STATIC ${ARGN})
  archvane_include_root(archvane_${layer} ${layer})
endfunction()
