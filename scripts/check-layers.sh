#!/usr/bin/env bash
# Checks that no back-end file includes from a higher level than its own (see src/README.md):
# lib (0) <- seal, image, zip (1) <- commands (2) <- platform (3) <- main.cpp (4).
set -euo pipefail
cd "$(dirname "$0")/../src"
level_of() {
  case "$1" in
    lib/*) echo 0 ;;
    seal/* | image/* | zip/*) echo 1 ;;
    commands/*) echo 2 ;;
    platform/*) echo 3 ;;
    main.cpp) echo 4 ;;
    build_settings.h) echo 0 ;;  # generated from config/ at configure time
    *) echo "unknown" ;;
  esac
}
status=0
while IFS= read -r file; do
  own=$(level_of "$file")
  if [ "$own" = unknown ]; then
    echo "$file: in no level; add its folder to src/README.md and this script" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    theirs=$(level_of "$included")
    if [ "$theirs" = unknown ] || [ "$theirs" -gt "$own" ]; then
      echo "$file (level $own) includes $included (level $theirs)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $status
