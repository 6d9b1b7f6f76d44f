# zellix_library(<target> [EXCLUDE <files...>] [DEPS <targets...>])
# A library made of every .cpp file in the calling folder but the excluded
# ones (a program's main, say). Sources include
# "formula/cell_value.hpp": the include root a library exports holds only its
# own folder, so a library sees its own headers and those of the libraries it
# links, and an include of any other folder fails to compile.
function(zellix_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_root ${PROJECT_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zellix_test_headers(<target>)
# Lets a test or benchmark program include the helper headers of other test
# and benchmark folders through one include root, as
# "tests/<folder>/<file>.hpp" or "bench/<folder>/<file>.hpp".
function(zellix_test_headers target)
  set(root ${PROJECT_BINARY_DIR}/include_roots/tests_and_bench)
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${root}/tests SYMBOLIC)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/bench ${root}/bench SYMBOLIC)
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# zellix_folder_program(<name> <libs...>)
# A program made of every .cpp file in the calling folder, linked with
# <libs>, told where the sources are and given the tests' include root;
# none when the folder has no .cpp file.
function(zellix_folder_program name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_definitions(${name} PRIVATE
    ZELLIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  zellix_test_headers(${name})
endfunction()

# zellix_test(<name> LIBS <targets...>)
# One test program made of every .cpp file in the calling folder, with the
# tests' shared support library (tests/test_support).
function(zellix_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  zellix_folder_program(${name} ${ARG_LIBS} test_support GTest::gmock GTest::gtest_main)
  if(TARGET ${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
endfunction()

# zellix_bench(<name> LIBS <targets...>)
function(zellix_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  zellix_folder_program(${name} ${ARG_LIBS} benchmark::benchmark)
endfunction()

# zellix_fuzz_target(<name> SOURCE <file> LIBS <targets...>)
# Builds <name>_replay, which runs the target over every file of
# fuzz/corpus/<name>; the replay is a test. With clang and
# ZELLIX_LIBFUZZER the same source also builds the libFuzzer binary <name>.
function(zellix_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  if(ZELLIX_TESTS)
    add_test(NAME ${name}_replay
      COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz)
  endif()
  if(ZELLIX_LIBFUZZER)
    add_executable(${name} ${ARG_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
macro(zellix_test_folders)
  file(GLOB _children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
