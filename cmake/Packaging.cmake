# The Debian packages, built by CPack from the install rules (scripts/package), one per
# install component: archvane-cli (the command-line tool, its man page and completions),
# which needs no graphical library, so a server or a fleet's report host installs no
# desktop; and archvane (the desktop app), which depends on archvane-cli of the same
# version. The libraries each needs come from dpkg-shlibdeps over its programs, plus the Qt
# platform plugins for the app, which it loads at run time and shlibdeps cannot see.
set(CPACK_PACKAGE_NAME archvane)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere Software <support@quillmere.de>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quillmere.de)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET archvane)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A dependency between components becomes "archvane-cli (= <version>)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Each description is one string: its first line the synopsis, the others at most 79
# characters, as the control file's lines are indented by one space.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME archvane-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "Find the software on a Mac that depends on Rosetta 2 (command line)
archvane-cli reads the Mach-O headers, bundle property lists and code
signatures of the software on a mounted Mac volume and tells which objects
need Rosetta 2. It writes the result as a table, CSV, JSON, NDJSON, Markdown
or an SQLite inventory, and rolls up the reports of many Macs.")

set(CPACK_DEBIAN_APP_PACKAGE_NAME archvane)
set(CPACK_COMPONENT_APP_DEPENDS cli)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own translations: the standard dialogs and messages in the chosen language.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_APP_DESCRIPTION
    "Find the software on a Mac that depends on Rosetta 2 (desktop application)
Archvane reads the Mach-O headers, bundle property lists and code signatures
of the software on a mounted Mac volume and shows which objects need
Rosetta 2, with advice, update checks and exports. The command-line tool is
in the package archvane-cli.")

if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
