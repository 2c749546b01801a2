# The plug-in's layer check (cmake/CheckPluginLayers.cmake) on copies of the plug-in's sources:
# the tree as it is passes, and each wrong include put into a copy fails the check with a message
# that names the source and what it includes, and nothing else.
# Run with: cmake -DSOURCE_DIR=<source tree> -DSCRATCH=<scratch folder> -P PluginLayersTest.cmake

set(check ${SOURCE_DIR}/cmake/CheckPluginLayers.cmake)
set(failures "")

function(run_check dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPLUGIN_DIR=${dir} -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The sources only, each read and written anew, so that no write into the copy can reach the tree.
function(fresh_copy dir)
  file(REMOVE_RECURSE ${dir})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/plugin ${SOURCE_DIR}/plugin/*.h ${SOURCE_DIR}/plugin/*.cpp)
  foreach(file IN LISTS files)
    file(READ ${SOURCE_DIR}/plugin/${file} text)
    file(WRITE ${dir}/${file} "${text}")
  endforeach()
endfunction()

# The tree as it is, in place and copied.
run_check(${SOURCE_DIR}/plugin)
if(NOT result EQUAL 0 OR NOT output MATCHES "Plug-in layers hold")
  list(APPEND failures "the plug-in's own tree fails the check:\n${output}")
endif()
fresh_copy(${SCRATCH}/unchanged)
run_check(${SCRATCH}/unchanged)
if(NOT result EQUAL 0)
  list(APPEND failures "the copied tree fails the check:\n${output}")
endif()

# Each case: the source, the line put at its top, the fault the check must report. QUOTE stands
# for a quote mark, which a list element does not hold easily.
set(cases
  "module/ModuleStrings.cpp|#include QUOTEjobs/CompareJob.hQUOTE|module/ModuleStrings.cpp includes jobs/CompareJob.h: module/ stands below jobs/"
  "engine/DrawingComparison.cpp|#include QUOTEresults/ResultState.hQUOTE|engine/DrawingComparison.cpp includes results/ResultState.h: engine/ stands below results/"
  "resultfile/ResultFile.cpp|#include QUOTEengine/DrawingComparison.hQUOTE|resultfile/ResultFile.cpp includes engine/DrawingComparison.h: resultfile/ stands below engine/"
  "settings/SettingsStore.h|  #  include <dialogs/DlgSettings.h>|settings/SettingsStore.h includes dialogs/DlgSettings.h: settings/ stands below dialogs/"
  "results/ResultPalette.cpp|#include QUOTEhost/CommandTable.hQUOTE|results/ResultPalette.cpp includes host/CommandTable.h: results/ stands below host/"
  "jobs/CompareJob.cpp|#include QUOTEdiff/DifferenceList.hQUOTE|jobs/CompareJob.cpp includes diff/DifferenceList.h: diff/ is no layer of the plug-in"
  "extra/Extra.cpp|#include QUOTEmodule/ModuleStrings.hQUOTE|extra/Extra.cpp: folder extra is no known layer")

set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 source)
  list(GET fields 1 line)
  list(GET fields 2 fault)
  string(REPLACE "QUOTE" "\"" line "${line}")
  set(tree ${SCRATCH}/case${number})
  fresh_copy(${tree})
  set(text "")
  if(EXISTS ${tree}/${source})
    file(READ ${tree}/${source} text)
  endif()
  file(WRITE ${tree}/${source} "${line}\n${text}")
  run_check(${tree})
  string(FIND "${output}" "${fault}" at)
  string(REGEX MATCHALL "stands below|is no layer|is no known layer" reported "${output}")
  list(LENGTH reported faults)
  if(result EQUAL 0 OR at EQUAL -1 OR NOT faults EQUAL 1)
    list(APPEND failures "${source} with '${line}': expected the one fault '${fault}', got (exit ${result}):\n${output}")
  endif()
endforeach()

# A source that includes downwards, into the bottom layer, and a system header with a folder pass.
fresh_copy(${SCRATCH}/downwards)
file(WRITE ${SCRATCH}/downwards/host/Downwards.cpp
     "#include \"module/ModuleStrings.h\"\n#include \"resultfile/ResultFile.h\"\n#include <sys/stat.h>\n")
run_check(${SCRATCH}/downwards)
if(NOT result EQUAL 0)
  list(APPEND failures "includes into lower layers fail the check:\n${output}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  list(JOIN failures "\n\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "The layer check passes the tree and reports each of ${count} wrong includes")
