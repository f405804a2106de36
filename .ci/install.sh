# Sourced by the CI scripts: install PACKAGE[:PROBE]... installs each Debian
# package that is missing, in one apt-get run. A package is there when dpkg
# has it installed, or when its probe (a command on PATH, or a file) exists.
# Recommends are not installed, so every package a step needs is named.
install() {
  local missing=() wanted package probe
  for wanted in "$@"; do
    package=${wanted%%:*}
    probe=${wanted#"$package"}
    probe=${probe#:}
    if [ -n "$probe" ] && { [ -e "$probe" ] || command -v "$probe" >/dev/null; }; then continue; fi
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$' && continue
    missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  [ -n "${apt_updated:-}" ] || { apt-get update; apt_updated=1; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# libuchardet's sources, from Debian's source package, where the build looks
# for them (cmake/uchardet.cmake); run from the checkout's root.
uchardet_sources() {
  [ -f /usr/src/uchardet/uchardet-0.0.7/src/uchardet.cpp ] && return 0
  install dpkg-dev:dpkg-source
  sh cmake/fetch-uchardet.sh /usr/src/uchardet
}
