# bash completion for korvane-convert. Plain bash (compgen), so it works with
# or without the bash-completion package; that package loads it on demand
# from $XDG_DATA_HOME/bash-completion/completions/.

_korvane_convert() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  case $prev in
  --to)
    COMPREPLY=($(compgen -W 'wav mp3 flac opus m4a' -- "$cur"))
    return ;;
  --bitrate) # the MP3 rates; Opus and M4A take any kbit/s in their range
    COMPREPLY=($(compgen -W '64 96 128 160 192 224 256 320' -- "$cur"))
    return ;;
  --vbr)
    COMPREPLY=($(compgen -W '0 1 2 3 4 5 6 7 8 9' -- "$cur"))
    return ;;
  --level)
    COMPREPLY=($(compgen -W '0 1 2 3 4 5 6 7 8' -- "$cur"))
    return ;;
  --bits)
    COMPREPLY=($(compgen -W '16 24 32' -- "$cur"))
    return ;;
  --files-from | --check-log)
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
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
    COMPREPLY=($(compgen -W '--to --bitrate --vbr --crc --no-crc --original --no-original
      --private --no-private --level --bits -j --jobs -o -r --recursive --keep-tree
      --files-from -0 --null --force
      -q --quiet -h --help --version --replaygain --check-log' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _korvane_convert korvane-convert
