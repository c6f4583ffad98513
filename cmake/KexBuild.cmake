# Shared build settings and helpers for every target of the repository.

set(KEX_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

find_package(Threads REQUIRED)
find_package(Iconv REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
include(GoogleTest)

if(KEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KEX_FUZZ)
  # Coverage instrumentation for the libraries too, so libFuzzer is guided by them, and
  # the sanitizers a fuzz run is for: a memory fault or undefined behaviour stops the
  # run with the input that caused it.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Fuzzing runs optimised with debug information when no build type is named; asserts
  # stay on (no NDEBUG), as the targets' oracles may use them.
  if(NOT CMAKE_BUILD_TYPE)
    add_compile_options(-O2 -g)
  endif()
  if(NOT KEX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # A fuzz tree builds the fuzz targets and the libraries under them only: the test
  # programs, tools and programs stay out of `all` (the other trees build and run them).
  function(kex_fuzz_only_in_all dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(fuzzers GLOBAL PROPERTY KEX_FUZZ_TARGETS)
    foreach(t ${targets})
      if(NOT t IN_LIST fuzzers)
        set_property(TARGET ${t} PROPERTY EXCLUDE_FROM_ALL TRUE)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(d ${subdirs})
      kex_fuzz_only_in_all(${d})
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kex_fuzz_only_in_all ${CMAKE_SOURCE_DIR})
endif()

# The programs and benchmarks allocate many small strings and blocks (edited table
# rows, keys, texts); tcmalloc makes that cheaper. Not with the sanitizers, which bring
# their own allocator.
if(NOT KEX_SANITIZE AND NOT KEX_FUZZ)
  find_library(KEX_TCMALLOC NAMES tcmalloc_minimal libtcmalloc_minimal.so.4)
endif()
function(kex_fast_malloc target)
  if(KEX_TCMALLOC)
    target_link_libraries(${target} PRIVATE ${KEX_TCMALLOC})
  endif()
endfunction()

if(KEX_BUILD_GUI)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview aui html net core base)
endif()

# Engine library: no wxWidgets. Sources are every .cpp of the folder (tests excluded).
function(kex_engine_library name)
  cmake_parse_arguments(K "" "" "LIBS;SOURCES" ${ARGN})
  if(K_SOURCES)
    set(srcs ${K_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KEX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
endfunction()

# Puts wxWidgets flags, libraries and the precompiled wx headers on a target.
function(kex_use_wx target)
  target_include_directories(${target} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${wxWidgets_DEFINITIONS} wxNO_IMPLICIT_WXSTRING_ENCODING)
  target_compile_options(${target} PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} PRIVATE ${wxWidgets_LIBRARIES})
  # One precompiled header for every window target (about 180 MB each in a Debug
  # sanitizer tree, and some ten seconds to make): every target reuses kex_wxpch's.
  if(TARGET kex_wxpch AND NOT target STREQUAL "kex_wxpch")
    target_precompile_headers(${target} REUSE_FROM kex_wxpch)
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/wx/wxpch.h)
  endif()
endfunction()

if(KEX_BUILD_GUI)
  # The target that owns the shared precompiled wx header; it compiles one empty
  # source with the flags every window target has.
  add_library(kex_wxpch STATIC ${PROJECT_SOURCE_DIR}/platform/wx/wxpch.cpp)
  target_compile_options(kex_wxpch PRIVATE ${KEX_WARNINGS})
  kex_use_wx(kex_wxpch)
endif()

# Window library: wxWidgets dialogs and controls over an engine.
function(kex_wx_library name)
  cmake_parse_arguments(K "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT KEX_BUILD_GUI)
    message(FATAL_ERROR "${name} is a window library: guard it with if(KEX_BUILD_GUI)")
  endif()
  if(K_SOURCES)
    set(srcs ${K_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KEX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
  kex_use_wx(${name})
  # Consumers need the wx include paths and definitions too.
  target_include_directories(${name} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} PUBLIC ${wxWidgets_DEFINITIONS} wxNO_IMPLICIT_WXSTRING_ENCODING)
  target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
endfunction()

# Test executable from the given sources (default: tests/*.cpp of the folder).
# GUI tests get a main that starts wxWidgets; the whole ctest run sits in xvfb-run.
function(kex_test name)
  cmake_parse_arguments(K "GUI;SERIAL" "" "LIBS;SOURCES;ENV" ${ARGN})
  if(K_GUI AND NOT KEX_BUILD_GUI)
    return()
  endif()
  if(K_SOURCES)
    set(srcs ${K_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${KEX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_LIBS} kex_testsupport GTest::gtest GTest::gmock)
  if(K_GUI)
    target_link_libraries(${name} PRIVATE kex_wxtestmain)
    kex_use_wx(${name})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE KEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Tests never reach outside services: the built-in addresses point at a closed
  # loopback port unless a test starts its own server. (One ENVIRONMENT entry only:
  # discovered tests lose a list value and every property after it.)
  set(echo_url "KEX_ADDRESS_ECHO_URL=http://127.0.0.1:9")
  set(props ENVIRONMENT "${echo_url}"
            ENVIRONMENT_MODIFICATION "KEX_UPDATE_SERVER_URL=set:https://127.0.0.1:9")
  if(K_GUI)
    list(PREPEND props LABELS gui)
  endif()
  if(K_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  # Further variables (ENV NAME=value...): set on every discovered test once discovery
  # has named them, by a script that ctest runs after the discovery's own.
  if(K_ENV)
    set(env "${echo_url}" ${K_ENV})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
    file(WRITE ${script}
         "foreach(t IN LISTS ${name}_TESTS)\n"
         "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${env}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# Fuzz target: with KEX_FUZZ a libFuzzer binary; otherwise a replay binary that
# runs every file of fuzz/corpus/<name>/ once, registered as a test.
function(kex_fuzz name)
  cmake_parse_arguments(K "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_compile_options(${name} PRIVATE ${KEX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_LIBS})
  if(KEX_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY KEX_FUZZ_TARGETS ${name})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
endfunction()

# The version record of a program (read by platform/version from any path, as a PE
# file's version resource would be): a section ".kexver" in the program file, with the
# project version as file and product version.
#   kex_version_record(<target> ORIGINAL_FILENAME <name> PRODUCT_NAME <text>
#                      [DESCRIPTION <text>] [COMPANY <text>])
function(kex_version_record target)
  cmake_parse_arguments(V "" "ORIGINAL_FILENAME;PRODUCT_NAME;DESCRIPTION;COMPANY" "" ${ARGN})
  if(NOT V_DESCRIPTION)
    set(V_DESCRIPTION "${V_PRODUCT_NAME}")
  endif()
  if(NOT V_COMPANY)
    set(V_COMPANY "Kestralux")
  endif()
  set(ver "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_version_record.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Generated by kex_version_record: the version record of ${target}.
extern \"C\" __attribute__((section(\".kexver\"), used, aligned(1)))
const char kex_version_record[] =
    \"KEXVER1\\0\"
    \"ProductName=${V_PRODUCT_NAME}\\n\"
    \"FileDescription=${V_DESCRIPTION}\\n\"
    \"CompanyName=${V_COMPANY}\\n\"
    \"OriginalFilename=${V_ORIGINAL_FILENAME}\\n\"
    \"FileVersion=${ver}\\n\";
")
  target_sources(${target} PRIVATE ${out})
endfunction()
