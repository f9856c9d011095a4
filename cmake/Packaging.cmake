# The Debian package, built by CPack from the install rules (scripts/package). Its
# dependencies come from dpkg-shlibdeps over the installed programs, plus the Qt platform
# plugins, which the programs load at run time and shlibdeps cannot see.
set(CPACK_PACKAGE_NAME archvane)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere <https://quillmere.de>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quillmere.de)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find the software on a Mac that depends on Rosetta 2")
set(CPACK_PACKAGE_DESCRIPTION
    "Archvane reads the Mach-O headers, bundle property lists and code signatures of the\n"
    "software on a mounted Mac volume and tells which objects need Rosetta 2. archvane-cli\n"
    "writes the result as a table, CSV, JSON, Markdown or an SQLite inventory and rolls up\n"
    "the reports of many Macs.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own translations: the standard dialogs and messages in the chosen language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
