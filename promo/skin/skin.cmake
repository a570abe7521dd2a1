# The notice program's art: its own close button, and the settings program's caption
# buttons and scrollbars for the window classes it shares ("ZIP" 137, under "Images1\").
set(_norvex_settings_skin ${CMAKE_SOURCE_DIR}/settings/skin/Images1)
norvex_add_skin(promo RESOURCE ZIP 137
  CODE promo
  TREE ${CMAKE_CURRENT_LIST_DIR}/Images1 Images1
  TREE ${_norvex_settings_skin}/Login Images1/Login
  TREE ${_norvex_settings_skin}/App Images1/App)
norvex_add_icon(promo ${CMAKE_CURRENT_LIST_DIR}/icons/promo.svg)
