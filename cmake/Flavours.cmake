# Helpers that make one target per release. A flavoured target NAME becomes NAME15 and NAME17,
# each compiled with CADPLATFORM_RELEASE set to its release; platform headers read nothing else.

set(DWGDELTA_WARNINGS -Wall -Wextra)

# dd_flavoured_library(NAME TYPE SOURCES ... [PUBLIC_INCLUDE dirs] [PRIVATE_INCLUDE dirs] [LINK targets])
# LINK entries without a release suffix that are themselves flavoured get the release appended
# when listed in FLAVOURED_LINK.
function(dd_flavoured_library name type)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_INCLUDE;PRIVATE_INCLUDE;LINK;FLAVOURED_LINK;DEFINITIONS" ${ARGN})
  foreach(release IN LISTS DWGDELTA_RELEASES)
    set(target ${name}${release})
    add_library(${target} ${type} ${ARG_SOURCES})
    target_compile_definitions(${target} PUBLIC CADPLATFORM_RELEASE=${release} ${ARG_DEFINITIONS})
    target_compile_options(${target} PRIVATE ${DWGDELTA_WARNINGS})
    target_include_directories(${target} PUBLIC ${ARG_PUBLIC_INCLUDE} PRIVATE ${ARG_PRIVATE_INCLUDE})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    foreach(dep IN LISTS ARG_FLAVOURED_LINK)
      target_link_libraries(${target} PUBLIC ${dep}${release})
    endforeach()
  endforeach()
endfunction()

# dd_flavoured_test(AREA SOURCES ... [FLAVOURED_LINK targets] [LINK targets] [SCREEN])
# One GoogleTest executable per release; ctest runs each of its tests alone, and the whole program
# once more, shuffled (test_engine17.shuffled). They carry one label, "release17-engine" say, so that
# ctest -L release17 picks a flavour and ctest -L engine an area (labels are matched as patterns).
# SCREEN: the tests show windows, on the X server where there is one; they take turns with each
# other's windows (ctest's lock "screen"), so that no test's window covers another's or takes its input.
function(dd_flavoured_test area)
  cmake_parse_arguments(ARG "SCREEN" "" "SOURCES;LINK;FLAVOURED_LINK" ${ARGN})
  set(screen_lock)
  if(ARG_SCREEN)
    set(screen_lock RESOURCE_LOCK screen)
  endif()
  foreach(release IN LISTS DWGDELTA_RELEASES)
    set(target test_${area}${release})
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE ${DWGDELTA_WARNINGS})
    target_compile_definitions(${target} PRIVATE
      DWGDELTA_SHARED_DIR="${DWGDELTA_SHARED_DIR}"
      DWGDELTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      DWGDELTA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    foreach(dep IN LISTS ARG_FLAVOURED_LINK)
      target_link_libraries(${target} PRIVATE ${dep}${release})
    endforeach()
    gtest_discover_tests(${target}
      TEST_PREFIX "r${release}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "release${release}-${area}" ${screen_lock})
    # And the whole program in one process, its tests in an order of its own at every run: a test
    # that holds only after or before another (state one leaves, that the next needs or trips on)
    # fails here, though it passes alone; the log names the seed that repeats the order
    # (--gtest_random_seed). Until ctest has timed it, its cost puts it before the single tests
    # (cost 0), so that a first run does not leave the longest process for last.
    add_test(NAME ${target}.shuffled COMMAND ${target} --gtest_shuffle)
    set_tests_properties(${target}.shuffled PROPERTIES LABELS "release${release}-${area}" COST 60 ${screen_lock})
  endforeach()
endfunction()
