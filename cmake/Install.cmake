# What `cmake --install` puts where. Linux: the programs in bin, and for the desktop the
# entry, the AppStream metainfo and the icon (SVG and PNG sizes, rendered from the SVG at
# build time); on both systems the man page of archvane-cli and its shell completions.
# macOS: the app bundle (cmake/MacBundle.cmake) with archvane-cli inside it.
include(GNUInstallDirs)
set(ARCHVANE_APP_ID de.quillmere.archvane)
set(resources ${PROJECT_SOURCE_DIR}/resources)

if(APPLE)
  set(cli_destination Archvane.app/Contents/MacOS)
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
else()
  set(cli_destination ${CMAKE_INSTALL_BINDIR})
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()
install(TARGETS archvane-cli RUNTIME DESTINATION ${cli_destination})

configure_file(${resources}/man/archvane-cli.1 ${PROJECT_BINARY_DIR}/man/archvane-cli.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/man/archvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${resources}/completions/archvane-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME archvane-cli)
install(FILES ${resources}/completions/_archvane-cli DESTINATION ${zsh_completions})
install(FILES ${resources}/completions/archvane-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

if(TARGET archvane AND APPLE)
  include(${PROJECT_SOURCE_DIR}/cmake/MacBundle.cmake)
  install(TARGETS archvane BUNDLE DESTINATION .)
  install(FILES ${resources}/macos/de.quillmere.archvane.inventory.plist
          DESTINATION Archvane.app/Contents/Resources)
elseif(TARGET archvane)
  install(TARGETS archvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${resources}/man/archvane.1 ${PROJECT_BINARY_DIR}/man/archvane.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/archvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${resources}/linux/${ARCHVANE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${resources}/linux/${ARCHVANE_APP_ID}.metainfo.xml
                 ${PROJECT_BINARY_DIR}/linux/${ARCHVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/linux/${ARCHVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(icon_svg ${resources}/brand/archvane-icon.svg)
  set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${icon_svg} DESTINATION ${icon_dir}/scalable/apps RENAME ${ARCHVANE_APP_ID}.svg)
  set(icon_outputs)
  set(icon_targets)
  foreach(size 16 24 32 48 64 128 256 512)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${ARCHVANE_APP_ID}.png)
    list(APPEND icon_outputs ${png})
    list(APPEND icon_targets ${size}:${png})
    install(FILES ${png} DESTINATION ${icon_dir}/${size}x${size}/apps)
  endforeach()
  add_custom_command(OUTPUT ${icon_outputs}
                     COMMAND archvane-icon-render ${icon_svg} ${icon_targets}
                     DEPENDS archvane-icon-render ${icon_svg}
                     COMMENT "Rendering the application icon")
  add_custom_target(archvane_icons ALL DEPENDS ${icon_outputs})
endif()
