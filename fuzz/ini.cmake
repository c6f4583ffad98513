# The INI reader and writer behind the profile-string functions.
kex_fuzz(ini_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_fuzz.cpp LIBS kex_platform)
