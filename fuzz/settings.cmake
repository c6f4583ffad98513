# The settings files as the programs interpret them: KexSetting.ini (file server,
# collector settings, company defaults, data-file key), property.ini into the page
# set-up, the user's registry store saved and read back, and the update module list.
kex_fuzz(settings_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp
  LIBS kex_collector_net_core kex_collector_app_core kex_collector_rst_corp_core kex_collector_update_core
       kex_collector_data kex_platform)
