# fish completion for archvane-cli
set -l commands scan inspect summarize
complete -c archvane-cli -f
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -a scan -d 'Scan the Mac or a volume'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -a inspect -d 'Analyse files and bundles'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -a summarize -d 'Roll up the reports of many Macs'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -l store-endpoint -x -d 'Root of the store lookup service'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -l maker-site -x -d 'Root of the maker web site'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c archvane-cli -n "not __fish_seen_subcommand_from $commands help" -a help -d 'Show the options and exit codes of a command'
complete -c archvane-cli -n "__fish_seen_subcommand_from help" -x -a "$commands"

complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -s f -l format -x -a 'text csv json md ndjson summary sqlite' -d 'Report format'
complete -c archvane-cli -n "__fish_seen_subcommand_from inspect summarize" -s f -l format -x -a 'text csv json md ndjson' -d 'Report format'
complete -c archvane-cli -n "__fish_seen_subcommand_from $commands" -s o -l output -r -F -d 'Write the report to FILE'
complete -c archvane-cli -n "__fish_seen_subcommand_from $commands" -l fail-on -x -a needs-attention -d 'Exit with 3 when an item needs attention'
complete -c archvane-cli -l language -x -a 'de en' -d 'The language of the output'
complete -c archvane-cli -n "__fish_seen_subcommand_from $commands" -s h -l help -d 'Show the help'
complete -c archvane-cli -n "__fish_seen_subcommand_from inspect summarize" -F

complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l root -x -a '(__fish_complete_directories)' -d 'Scan the volume in DIR as if it were /'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l home -x -a '(__fish_complete_directories)' -d 'The user home folder'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l all-users -d 'Every user home folder under /Users'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l path -x -a '(__fish_complete_directories)' -d 'Walk DIR for native code, by package'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l system-apps -d 'Include the system applications'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-applications -d 'Leave out applications'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-tools -d 'Leave out command-line tools'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-services -d 'Leave out launch agents and daemons'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-plugins -d 'Leave out audio plug-ins'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-extensions -d 'Leave out preference panes, plug-ins and extensions'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l no-runtimes -d 'Leave out runtimes, drivers and games'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l check-updates -d 'Ask the store and the appcasts for newer versions'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -s j -l jobs -x -d 'Inspect bundles (with --path: folders) on N threads'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -s q -l quiet -d 'Show no progress and no notes'
complete -c archvane-cli -n "__fish_seen_subcommand_from scan" -l machine-name -x -d 'Name the machine in the report'
