# The installed program: the two executables in bin/, the module library in a private folder
# under lib/ that the host finds through its run path (no LD_LIBRARY_PATH), the localiser file
# beside the host where the module reads it, a desktop entry with its icon, and the READMEs.
# The translations are compiled into the module library, so there is nothing to install for
# them.

set(TAVRO_MODULE_INSTALL_DIR lib/tavro)

set_target_properties(tavro-host PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVRO_MODULE_INSTALL_DIR}")
install(TARGETS tavro-host tavro-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS saida_materiais LIBRARY DESTINATION ${TAVRO_MODULE_INSTALL_DIR}
        NAMELINK_SKIP)
install(FILES translations/traducaodevexpress.ini DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES packaging/tavro-saida-materiais.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tavro-saida-materiais.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(TAVRO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavro-saida-materiais)
install(FILES README.md DESTINATION ${TAVRO_DOC_DIR})
install(FILES suite/README.md DESTINATION ${TAVRO_DOC_DIR} RENAME README.suite.md)
