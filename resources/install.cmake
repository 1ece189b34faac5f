# make install: the programs with liblame_enc.so and tonvera-reader beside them (found through their RUNPATH
# $ORIGIN), and for the desktop program its launcher, icons and AppStream metainfo, all in
# the GNU install folders (the manual is installed beside the version header's setup).
install(TARGETS lame_enc LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tonvera-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tonvera-cli)
  install(TARGETS tonvera-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET tonvera)
  install(TARGETS tonvera RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/tonvera.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${CMAKE_SOURCE_DIR}/resources/com.quelmont.Tonvera.metainfo.xml
    ${CMAKE_BINARY_DIR}/generated/com.quelmont.Tonvera.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/com.quelmont.Tonvera.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/tonvera.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

