# bash completion for archvane-cli
# Names are completed one a line (mapfile), so a file name with spaces stays one word;
# "-o filenames" quotes them and marks folders with a slash.
_archvane_cli_words() { mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2"); }
_archvane_cli_paths() { compopt -o filenames; mapfile -t COMPREPLY < <(compgen "$1" -- "$2"); }
_archvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=${COMP_WORDS[1]}
  # "--format=js": bash splits at "=" (COMP_WORDBREAKS), so the value is the current word
  # and the option the one before it, with "=" between them.
  if [ "$cur" = "=" ]; then
    cur=""
  elif [ "${COMP_WORDS[COMP_CWORD-1]}" = "=" ]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  local formats="text csv json md ndjson"
  [ "$command" = scan ] && formats="$formats summary sqlite"
  if [ "$COMP_CWORD" -eq 1 ]; then
    _archvane_cli_words "scan inspect summarize help --help --version --language --store-endpoint --maker-site" "$cur"
    return
  fi
  case $prev in
    -f|--format) _archvane_cli_words "$formats" "$cur"; return ;;
    --fail-on) _archvane_cli_words "needs-attention" "$cur"; return ;;
    --language) _archvane_cli_words "de en" "$cur"; return ;;
    --root|--home|--path) _archvane_cli_paths -d "$cur"; return ;;
    -o|--output) _archvane_cli_paths -f "$cur"; return ;;
    --store-endpoint|--maker-site|-j|--jobs|--machine-name) return ;;
  esac
  local report="--format --output --fail-on --language --help"
  case $command in
    help) _archvane_cli_words "scan inspect summarize" "$cur" ;;
    scan)
      _archvane_cli_words "$report --root --home --all-users --path --system-apps --no-applications --no-tools
        --no-services --no-plugins --no-extensions --no-runtimes --check-updates --jobs --machine-name --quiet" "$cur" ;;
    inspect|summarize)
      if [[ $cur == -* ]]; then
        _archvane_cli_words "$report" "$cur"
      else
        _archvane_cli_paths -f "$cur"
      fi ;;
  esac
}
complete -F _archvane_cli archvane-cli
