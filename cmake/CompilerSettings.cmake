# Warnings and sanitizer flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
# The dev presets (and so the landing check and CI) turn warnings into errors; the release, package
# and fuzz builds leave them warnings, so that another compiler's new warning cannot stop them.
if(ARCHVANE_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_definitions(QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

if(ARCHVANE_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

if(ARCHVANE_FUZZ)
  # Every part of the fuzz build carries coverage and the sanitizers, so that the parsers in
  # the core library guide the fuzzer; undefined behaviour aborts and counts as a finding.
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
            -fno-omit-frame-pointer)
  add_compile_options(${_fuzz})
  add_link_options(${_fuzz})
endif()
