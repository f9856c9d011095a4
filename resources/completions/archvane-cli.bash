# bash completion for archvane-cli
_archvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=${COMP_WORDS[1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "scan inspect summarize --help --language --store-endpoint --maker-site" -- "$cur"))
    return
  fi
  case $prev in
    --format)
      if [ "$command" = scan ]; then
        COMPREPLY=($(compgen -W "text csv json md ndjson summary sqlite" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "text csv json md ndjson" -- "$cur"))
      fi
      return ;;
    --fail-on) COMPREPLY=($(compgen -W "needs-attention" -- "$cur")); return ;;
    --language) COMPREPLY=($(compgen -W "de en" -- "$cur")); return ;;
    --root|--home|--path) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --store-endpoint|--maker-site|--jobs|--machine-name) return ;;
  esac
  local report="--format --output --fail-on --language --help"
  case $command in
    scan)
      COMPREPLY=($(compgen -W "$report --root --home --path --system-apps --no-applications --no-tools
        --no-services --no-plugins --no-extensions --check-updates --jobs --machine-name" -- "$cur")) ;;
    inspect|summarize)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$report" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi ;;
  esac
}
complete -F _archvane_cli archvane-cli
