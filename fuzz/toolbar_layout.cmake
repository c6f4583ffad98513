# The main frame's stored toolbar layout, read as the frame reads it: what the parser
# takes, the toolkit's own layout reader takes too, and every toolbar comes back under its
# name. The toolkit's reader is the oracle, so the target needs the windows build (and a
# display: the test run has one).
if(KEX_BUILD_GUI)
  # The toolkit's flags come with kex_platform_wx; no shared precompiled header, which is
  # built without the fuzzer's instrumentation.
  kex_fuzz(toolbar_layout_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/toolbar_layout_fuzz.cpp
    LIBS kex_collector_app_core kex_platform_wx)
endif()
