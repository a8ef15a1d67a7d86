# The installed program: the two executables in bin/, the module library (with the data
# layer's hooks library beside it) in a private folder
# under the architecture's lib/ that the host finds through its run path (no LD_LIBRARY_PATH,
# no ldconfig), the localiser file in share/tavro, the manual pages, a desktop entry with its
# icon and AppStream metadata, and the documentation a Debian package carries. The translations
# are compiled into the module library, so there is nothing to install for them.

# The data layer's process-wide hooks are one shared library beside the module, which the
# host, the module and tavro-db all load (one copy per process).
set_target_properties(tavro-host tavro-db PROPERTIES
                      INSTALL_RPATH "$ORIGIN/../${TAVRO_MODULE_INSTALL_DIR}")
set_target_properties(saida_materiais PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tavro-host tavro-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS saida_materiais tavro_db_hooks LIBRARY DESTINATION ${TAVRO_MODULE_INSTALL_DIR}
        NAMELINK_SKIP)
install(FILES translations/traducaodevexpress.ini DESTINATION ${TAVRO_DATA_INSTALL_DIR})

# The manual pages, made from each program's --help by help2man (the sections --help does
# not hold come from packaging/man) and compressed as Debian wants them: gzip -9, no name or
# time stamp in the header.
find_program(TAVRO_HELP2MAN help2man REQUIRED)
find_program(TAVRO_GZIP gzip REQUIRED)
set(TAVRO_MAN_PAGES)
foreach(program IN ITEMS tavro-host tavro-db)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        # The programs write their texts in the locale's encoding; help2man runs them in the
        # locale it is given.
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${TAVRO_HELP2MAN} --locale=C.UTF-8 --no-info --include=${include}
                --output=${page} $<TARGET_FILE:${program}>
        COMMAND ${TAVRO_GZIP} -9nf ${page}
        DEPENDS ${program} ${include}
        COMMENT "Manual page of ${program}"
        VERBATIM)
    list(APPEND TAVRO_MAN_PAGES ${page}.gz)
endforeach()
add_custom_target(tavro_man_pages ALL DEPENDS ${TAVRO_MAN_PAGES})
install(FILES ${TAVRO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/tavro-saida-materiais.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tavro-saida-materiais.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/invalid.tavro.saida_materiais.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documentation: the machine-readable copyright file and the changelog
# (compressed, as for the manual pages), and the READMEs.
set(TAVRO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavro-saida-materiais)
set(TAVRO_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_command(
    OUTPUT ${TAVRO_CHANGELOG}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
            ${TAVRO_CHANGELOG}
    COMMAND ${TAVRO_GZIP} -9nf ${TAVRO_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressed changelog"
    VERBATIM)
add_custom_target(tavro_changelog ALL DEPENDS ${TAVRO_CHANGELOG}.gz)
install(FILES packaging/copyright ${TAVRO_CHANGELOG}.gz DESTINATION ${TAVRO_DOC_DIR})
install(FILES README.md DESTINATION ${TAVRO_DOC_DIR})
install(FILES suite/README.md DESTINATION ${TAVRO_DOC_DIR} RENAME README.suite.md)
