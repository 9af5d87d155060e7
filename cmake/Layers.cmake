# One static library per layer, each compiled against a view of the source tree that holds only
# the folders (or single headers) the layer may include. A view is a folder of symbolic links in
# the build tree; the source root itself is never on a layer's include path, so a wrong-way
# include such as "app/MainWindow.h" from cfg/ stops the build with "No such file or directory".
#
#   tolvaquist_layer(<target> SOURCES <files...> SEES <paths...> [USES <targets...>]
#                    [SHOWS <paths...>] [LINKS <libraries...>])
#
# SEES  paths relative to the source root the layer's own files may include;
# SHOWS what the layers above may include (default: the same as SEES);
# USES  the layers below it (linked, their SHOWS views added to its include path);
# LINKS other libraries, linked publicly.

function(tolvaquist_make_view view)
  file(REMOVE_RECURSE ${view})
  foreach(item ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${item})
      message(FATAL_ERROR "layer view ${view}: ${item} does not exist")
    endif()
    get_filename_component(parent ${view}/${item} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${item} ${view}/${item} SYMBOLIC)
  endforeach()
endfunction()

function(tolvaquist_layer target)
  cmake_parse_arguments(L "" "" "SOURCES;SEES;SHOWS;USES;LINKS" ${ARGN})
  if(NOT L_SHOWS)
    set(L_SHOWS ${L_SEES})
  endif()
  set(views ${CMAKE_BINARY_DIR}/layer-views)
  tolvaquist_make_view(${views}/${target} ${L_SEES})
  add_library(${target} STATIC ${L_SOURCES})
  target_include_directories(${target} PRIVATE ${views}/${target})
  if(NOT L_SHOWS STREQUAL L_SEES)
    tolvaquist_make_view(${views}/${target}-face ${L_SHOWS})
    target_include_directories(${target} INTERFACE ${views}/${target}-face)
  else()
    target_include_directories(${target} INTERFACE ${views}/${target})
  endif()
  # What a layer uses below it is linked, but its include path does not travel upwards: each
  # layer sees only what it names.
  foreach(used ${L_USES})
    target_link_libraries(${target} PRIVATE ${used})
  endforeach()
  target_link_libraries(${target} PUBLIC ${L_LINKS})
endfunction()
