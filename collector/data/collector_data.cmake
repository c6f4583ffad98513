# The collector's data-file classes, key-file store and utilities (engine, no wx).

# Some platform services are still interfaces only. A piece of this library that
# needs one is built once the platform defines it.
function(kex_platform_defines out_var pattern)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*/*.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${srcs})
  set(found OFF)
  foreach(f ${srcs})
    if(NOT f MATCHES "/(tests|testsupport|wx)/")
      file(STRINGS ${f} hits REGEX "${pattern}")
      if(hits)
        set(found ON)
      endif()
    endif()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
kex_platform_defines(KEX_HAVE_PLATFORM_REGISTRY "RegKey::Open\\(")
kex_platform_defines(KEX_HAVE_PLATFORM_VERSION "VersionInfo::Load\\(")

set(kex_collector_data_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CollectorUtil.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SharedFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileFramework.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileKVD.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileCheckList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FilePackage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileTLS.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileRST.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KeyFileStore.cpp)
set(kex_collector_data_defs "")
if(KEX_HAVE_PLATFORM_REGISTRY AND KEX_HAVE_PLATFORM_VERSION)
  list(APPEND kex_collector_data_sources ${CMAKE_CURRENT_SOURCE_DIR}/CollectorRegVer.cpp)
  list(APPEND kex_collector_data_defs KEX_HAVE_REGISTRY_AND_VERSION=1)
else()
  message(STATUS "kex_collector_data: registry and version helpers wait for the platform implementation")
endif()
kex_engine_library(kex_collector_data SOURCES ${kex_collector_data_sources} LIBS kex_codec kex_platform)
target_compile_definitions(kex_collector_data PUBLIC ${kex_collector_data_defs})

file(GLOB kex_collector_data_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
kex_test(collector_data_tests LIBS kex_collector_data SOURCES ${kex_collector_data_tests})
