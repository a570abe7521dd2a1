# The setup programs' art. They use no resource path, so their pictures sit at the root
# of the ZIP. The installer's fields and check boxes are the settings program's.
set(_norvex_shared ${CMAKE_SOURCE_DIR}/settings/skin/Images1/UI)
norvex_add_skin(install RESOURCE ZIPRES 178
  CODE setup
  TREE ${CMAKE_CURRENT_LIST_DIR}/install .
  PICTURE ${_norvex_shared}/edit.svg edit.png
  PICTURE ${_norvex_shared}/check_normal.svg check_normal.png
  PICTURE ${_norvex_shared}/check_selected.svg check_selected.png)
# The uninstaller carries the check boxes too, for an option such as cleaning user data.
norvex_add_skin(uninstall RESOURCE ZIPRES 147
  CODE setup
  TREE ${CMAKE_CURRENT_LIST_DIR}/uninstall .
  PICTURE ${_norvex_shared}/check_normal.svg check_normal.png
  PICTURE ${_norvex_shared}/check_selected.svg check_selected.png)
norvex_add_icon(install ${CMAKE_CURRENT_LIST_DIR}/icons/install.svg)
norvex_add_icon(uninstall ${CMAKE_CURRENT_LIST_DIR}/icons/uninstall.svg)
