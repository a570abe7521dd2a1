# The settings program's art: its skin ("ZIP" 137; the program prefixes every picture
# with "Images1\"), the advertisement pictures placed beside it as AD\0.png ... AD\4.png,
# and its icons (connected and no tablet).
norvex_add_skin(settings RESOURCE ZIP 137
  CODE settings uikit
  TREE ${CMAKE_CURRENT_LIST_DIR}/Images1 Images1)
norvex_add_pictures(ad DESTINATION . CODE settings
  TREE ${CMAKE_CURRENT_LIST_DIR}/AD AD)
norvex_add_icon(norvex ${CMAKE_CURRENT_LIST_DIR}/icons/norvex.svg)
norvex_add_icon(norvex_offline ${CMAKE_CURRENT_LIST_DIR}/icons/norvex_offline.svg)
