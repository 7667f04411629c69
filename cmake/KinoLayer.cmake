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

# kino_tests(<target> <folder under tests/> <libraries>...)
# One test program per layer, from every .cpp under tests/<folder>.
function(kino_tests target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The tests' own code is light; the libraries they test keep the build's optimisation. Compiled
  # with -Og, the test sources (the test framework's macros and templates) take half the time to build.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
  target_compile_definitions(${target} PRIVATE KINO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                                KINO_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens"
                                                KINO_CORPUS="${KINO_CORPUS}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
