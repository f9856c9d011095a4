# The desktop app as a macOS bundle: Info.plist from resources/macos/Info.plist.in and the
# icon rendered from resources/brand/archvane-icon.svg at build time (iconutil makes the
# .icns from the PNG sizes). macdeployqt (scripts/package) then copies Qt into the bundle.
set(iconset ${CMAKE_CURRENT_BINARY_DIR}/Archvane.iconset)
set(icns ${CMAKE_CURRENT_BINARY_DIR}/Archvane.icns)
set(icon_targets)
foreach(size 16 32 128 256 512)
  math(EXPR double "${size} * 2")
  list(APPEND icon_targets ${size}:${iconset}/icon_${size}x${size}.png
       ${double}:${iconset}/icon_${size}x${size}@2x.png)
endforeach()
add_custom_command(OUTPUT ${icns}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset}
                   COMMAND archvane-icon-render ${PROJECT_SOURCE_DIR}/resources/brand/archvane-icon.svg
                           ${icon_targets}
                   COMMAND iconutil -c icns -o ${icns} ${iconset}
                   DEPENDS archvane-icon-render ${PROJECT_SOURCE_DIR}/resources/brand/archvane-icon.svg
                   COMMENT "Making the bundle icon")
target_sources(archvane PRIVATE ${icns})
set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
set_target_properties(archvane PROPERTIES
  MACOSX_BUNDLE TRUE
  OUTPUT_NAME Archvane
  MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/resources/macos/Info.plist.in
  MACOSX_BUNDLE_GUI_IDENTIFIER de.quillmere.Archvane
  MACOSX_BUNDLE_BUNDLE_NAME Archvane
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
  MACOSX_BUNDLE_ICON_FILE Archvane.icns)
