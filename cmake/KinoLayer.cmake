# kino_layer(<target> <folder> [<layer it may use>...])
# One library per layer. Sources are every .cpp under the folder (main.cpp files excluded), so adding
# a class never means editing a shared list. A layer with no sources yet is an interface library.
function(kino_layer target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# The third-party corpus of real and hostile image files (kept beside the checkout, not in it). The
# corpus tests skip without it, or fail under CI (tests/support/Corpus.h).
set(KINO_CORPUS "${CMAKE_SOURCE_DIR}/../shared/corpus" CACHE PATH "Folder of the third-party test corpus")

# kino_tests(<target> <folder under tests/> <libraries>... [SHARDS <count>])
# One test program per layer, from every .cpp under tests/<folder>, run as <count> CTest tests.
function(kino_tests target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 kino "" "SHARDS" "")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${kino_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The tests' own code is light; the libraries they test keep the build's optimisation. Compiled
  # with -Og, the test sources (the test framework's macros and templates) take half the time to build,
  # and with line tables only (a failure's backtrace keeps its files and lines) a quarter less again.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og -g1>)
  # Under the sanitizers the test sources keep the address checks; the undefined-behaviour checks stay
  # on every library the tests run and are left out of the tests' own code, where they cost a third of
  # its compile time and check only the tests' arithmetic.
  if(KINO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  # A position-independent test program spends much of its start relocating itself (a third of it
  # under the sanitizers): the test programs are linked at a fixed address. The program itself stays
  # position-independent.
  target_link_options(${target} PRIVATE -no-pie)
  target_compile_definitions(${target} PRIVATE KINO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                                KINO_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens"
                                                KINO_CORPUS="${KINO_CORPUS}")
  # The program's tests run as `shards` CTest tests, each one process running every shards-th test
  # (the test framework's own sharding). A process per test spent most of a run starting and ending
  # processes: ten times the tests' own time under the sanitizers. Run one test alone with the
  # program itself: tests/<program> --gtest_filter=Suite.Name
  if(NOT kino_SHARDS)
    set(kino_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${kino_SHARDS})
    math(EXPR index "${shard} - 1")
    set(name ${target})
    if(kino_SHARDS GREATER 1)
      set(name ${target}_${shard}_of_${kino_SHARDS})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${kino_SHARDS};GTEST_SHARD_INDEX=${index}"
                                            TIMEOUT 1800)
  endforeach()
endfunction()
