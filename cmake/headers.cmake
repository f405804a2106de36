# Each library's headers sit in an include folder of its own, under the
# names the code uses ("engine/block_reader.h"), linked to the sources: a
# layer can include only what it links, never a layer above it.
# Paths are from src/.
function(verslab_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    # A folder linked whole by an older configure would take the link below
    # into the sources themselves: it goes first.
    set(part ${root})
    string(REPLACE "/" ";" components ${path})
    foreach(component IN LISTS components)
      set(part ${part}/${component})
      if(IS_SYMLINK ${part} AND IS_DIRECTORY ${part})
        file(REMOVE ${part})
      endif()
    endforeach()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  verslab_include_folder(${target})
endfunction()

# `source` (from src/) under the name `name`: the host's header under the
# one name that every host's gives it, so that a main includes its host
# without asking which it is.
function(verslab_header_as target source name)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${source} ${root}/${name} SYMBOLIC)
  verslab_include_folder(${target})
endfunction()

function(verslab_include_folder target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
