#!/usr/bin/env bash
# Builds each probe: TARGET:LIBRARY:HEADER:compiles|fails. One that is to
# fail must fail on its include alone, not for any other reason.
set -uo pipefail
cmake=$1 build=$2
shift 2
wrong=0
for probe in "$@"; do
  IFS=: read -r target library header expected <<<"$probe"
  log=$("$cmake" --build "$build" --target "$target" 2>&1)
  status=$?
  if [ "$expected" = compiles ] && [ "$status" -ne 0 ]; then
    echo "$library should reach $header:"; echo "$log"; wrong=1
  elif [ "$expected" = fails ] && [ "$status" -eq 0 ]; then
    echo "$library reaches $header, which it does not link"; wrong=1
  # GCC's words, and Clang's.
  elif [ "$expected" = fails ] && ! grep -qF -e "$header: No such file" -e "'$header' file not found" <<<"$log"; then
    echo "$library's probe of $header failed otherwise than on the include:"; echo "$log"; wrong=1
  else
    echo "$library, $header: $expected"
  fi
done
exit "$wrong"
