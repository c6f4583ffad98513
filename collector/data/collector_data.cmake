# The collector's data-file classes, key-file store and utilities (engine, no wx).
set(kex_collector_data_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CollectorUtil.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SharedFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileFramework.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileKVD.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileCheckList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FilePackage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileTLS.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileRST.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KeyFileStore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CollectorRegVer.cpp)
kex_engine_library(kex_collector_data SOURCES ${kex_collector_data_sources} LIBS kex_codec kex_platform)

file(GLOB kex_collector_data_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
kex_test(collector_data_tests LIBS kex_collector_data SOURCES ${kex_collector_data_tests})
