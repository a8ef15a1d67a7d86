# A Debian package of the installed program (cpack -G DEB), to the checks lintian makes (run in
# scripts/check-release). Runtime dependencies are computed from the installed binaries by
# dpkg-shlibdeps; the Qt platform plugins are loaded at run time and so are named by hand. The
# module lives in a private folder outside the loader's search path, so CPack adds no ldconfig
# calls; the package has no maintainer scripts.

set(CPACK_PACKAGE_NAME tavro-saida-materiais)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "material-issue module of the TAVRO ERP suite")
# Lines under 80 characters, an empty one between paragraphs; CPack indents them (and turns
# the empty line into " .") for the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Saída de Materiais, the material-issue module of the TAVRO ERP suite, with"
    "its stand-in host application (tavro-host) and the suite database tool"
    "(tavro-db). A storekeeper lists the material requisitions of a company,"
    "enters their header and items, consults stock per warehouse and prints the"
    "requisition; saving issues the material."
    ""
    "The suite database is SQLite, embedded, by default, or a PostgreSQL server"
    "for many storekeepers. The host starts on a demo database kept in the"
    "user's data folder.")
set(CPACK_PACKAGE_CONTACT "TAVRO <suporte@tavro.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reports are laid out for DejaVu Sans Condensed (fonts-dejavu-extra); with the wider faces
# alone, names and numbers in printouts and listings come out cut. Qt's own dialogs (print,
# print to file, preview, standard buttons) speak the session's language through Qt's
# translations (qt6-translations-l10n), which the module loads at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-extra, qt6-translations-l10n, libzip4")

include(CPack)
