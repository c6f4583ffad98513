# The collector's data-file classes, key-file store and utilities (engine, no wx).
kex_engine_library(kex_collector_data
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/CollectorUtil.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CollectorRegVer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SharedFile.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HoldingFolder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileFramework.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileKVD.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileCheckList.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FilePackage.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileTLS.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileRST.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/KeyFileStore.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Aggregation.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResultEditing.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MakeTlsJob.cpp
  LIBS kex_codec kex_platform)

file(GLOB kex_collector_data_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
kex_test(collector_data_tests LIBS kex_collector_data SOURCES ${kex_collector_data_tests})
# PE files with chosen version resources for the version helpers' tests.
target_link_libraries(collector_data_tests PRIVATE kex_pewriter)
