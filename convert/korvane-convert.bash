# bash completion for korvane-convert. Plain bash (compgen), so it works with
# or without the bash-completion package; that package loads it on demand
# from $XDG_DATA_HOME/bash-completion/completions/.

_korvane_convert() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  case $prev in
  --to)
    COMPREPLY=($(compgen -W 'mp3 wav' -- "$cur"))
    return ;;
  --bitrate)
    COMPREPLY=($(compgen -W '128 160 192 224 256 320' -- "$cur"))
    return ;;
  -j | --jobs)
    COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
    return ;;
  -o)
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--to --bitrate --crc --no-crc --original --no-original
      --private --no-private -j --jobs -o --force -q --quiet -h --help --version' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _korvane_convert korvane-convert
