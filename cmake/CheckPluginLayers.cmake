# Fails when a source of the plug-in includes a folder that stands above its own: the plug-in's
# folders are layers, and an arrow pointing up makes a cycle that the build would not notice.
# Run with: cmake -DPLUGIN_DIR=<plugin folder> -P CheckPluginLayers.cmake
#
# The layers from the bottom up: a folder includes itself and those before it, nothing else
# (resources are everybody's). The order is README's layout.
set(layers module settings resultfile engine dialogs results jobs host)

if(NOT PLUGIN_DIR OR NOT IS_DIRECTORY "${PLUGIN_DIR}")
  message(FATAL_ERROR "PLUGIN_DIR names no folder: '${PLUGIN_DIR}'")
endif()

file(GLOB_RECURSE sources RELATIVE ${PLUGIN_DIR} ${PLUGIN_DIR}/*.h ${PLUGIN_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  list(FIND layers "${layer}" level)
  if(layer STREQUAL "resources" OR level EQUAL -1)
    if(NOT layer STREQUAL "resources" AND source MATCHES "/")
      list(APPEND faults "${source}: folder ${layer} is no known layer")
    endif()
    continue()
  endif()
  # Blanks around the hash and angle brackets find the include as the compiler would.
  file(STRINGS ${PLUGIN_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+/[^\">]+[\">]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 included)
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(target STREQUAL "resources")
      continue()
    endif()
    list(FIND layers "${target}" targetLevel)
    if(targetLevel EQUAL -1)
      # <sys/stat.h> and the like are the system's; a quoted folder must be one of ours.
      if(bracket STREQUAL "\"")
        list(APPEND faults "${source} includes ${included}: ${target}/ is no layer of the plug-in")
      endif()
    elseif(targetLevel GREATER level)
      list(APPEND faults "${source} includes ${included}: ${layer}/ stands below ${target}/")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the plug-in's layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "Plug-in layers hold (${count} sources)")
