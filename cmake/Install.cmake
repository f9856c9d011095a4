# What `cmake --install` puts where. Linux: the programs in bin, and for the desktop the
# entry, the AppStream metainfo and the icon (SVG and PNG sizes, rendered from the SVG at
# build time); on both systems the man page of archvane-cli and its shell completions.
# macOS: the app bundle (cmake/MacBundle.cmake) with archvane-cli inside it.
# Every file belongs to one of two components, the Debian packages (cmake/Packaging.cmake):
# `cli` (archvane-cli and what it needs, no graphical library) and `app` (the desktop app).
include(GNUInstallDirs)
set(ARCHVANE_APP_ID de.quillmere.archvane)
set(resources ${PROJECT_SOURCE_DIR}/resources)

# archvane_compressed(<file> <target>): <file>.gz, made at build time by <target>. Without
# name and time stamp (-n), so that the same sources give the same package.
function(archvane_compressed file target)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file}
                     COMMENT "Compressing ${file}")
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
endfunction()

# archvane_man_page(<page> <component>): resources/man/<page> with the version filled in,
# compressed, as man pages are installed.
function(archvane_man_page page component)
  set(plain ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${resources}/man/${page} ${plain} @ONLY)
  archvane_compressed(${plain} archvane_man_${page})
  install(FILES ${plain}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# archvane_package_documents(<package> <component>): the copyright and changelog that every
# Debian package carries in /usr/share/doc/<package>.
function(archvane_package_documents package component)
  set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
  if(NOT TARGET archvane_changelog)
    configure_file(${resources}/linux/changelog ${changelog} COPYONLY)
    archvane_compressed(${changelog} archvane_changelog)
  endif()
  install(FILES ${resources}/linux/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

if(APPLE)
  set(cli_destination Archvane.app/Contents/MacOS)
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
else()
  set(cli_destination ${CMAKE_INSTALL_BINDIR})
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()
install(TARGETS archvane-cli RUNTIME DESTINATION ${cli_destination} COMPONENT cli)

archvane_man_page(archvane-cli.1 cli)
install(FILES ${resources}/completions/archvane-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME archvane-cli
        COMPONENT cli)
install(FILES ${resources}/completions/_archvane-cli DESTINATION ${zsh_completions} COMPONENT cli)
install(FILES ${resources}/completions/archvane-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT cli)
if(NOT APPLE)
  archvane_package_documents(archvane-cli cli)
endif()

if(TARGET archvane AND APPLE)
  include(${PROJECT_SOURCE_DIR}/cmake/MacBundle.cmake)
  install(TARGETS archvane BUNDLE DESTINATION . COMPONENT app)
  install(FILES ${resources}/macos/de.quillmere.archvane.inventory.plist
          DESTINATION Archvane.app/Contents/Resources COMPONENT app)
elseif(TARGET archvane)
  install(TARGETS archvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  archvane_man_page(archvane.1 app)
  archvane_package_documents(archvane app)
  install(FILES ${resources}/linux/${ARCHVANE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  configure_file(${resources}/linux/${ARCHVANE_APP_ID}.metainfo.xml
                 ${PROJECT_BINARY_DIR}/linux/${ARCHVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/linux/${ARCHVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

  set(icon_svg ${resources}/brand/archvane-icon.svg)
  set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${icon_svg} DESTINATION ${icon_dir}/scalable/apps RENAME ${ARCHVANE_APP_ID}.svg
          COMPONENT app)
  set(icon_outputs)
  set(icon_targets)
  foreach(size 16 24 32 48 64 128 256 512)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${ARCHVANE_APP_ID}.png)
    list(APPEND icon_outputs ${png})
    list(APPEND icon_targets ${size}:${png})
    install(FILES ${png} DESTINATION ${icon_dir}/${size}x${size}/apps COMPONENT app)
  endforeach()
  add_custom_command(OUTPUT ${icon_outputs}
                     COMMAND archvane-icon-render ${icon_svg} ${icon_targets}
                     DEPENDS archvane-icon-render ${icon_svg}
                     COMMENT "Rendering the application icon")
  add_custom_target(archvane_icons ALL DEPENDS ${icon_outputs})
endif()
