# shellcheck shell=bash
# Sourced by the scripts that build Windows libraries from Debian's source packages.

# Source packages come from the same Debian archive and suites as the binary ones (deb822 entry).
enable_source_packages() {
  local binary_list=/etc/apt/sources.list.d/debian.sources
  local source_list=/etc/apt/sources.list.d/sorrel-deb-src.sources
  [ -f "$binary_list" ] || { echo "debian-source: $binary_list is missing" >&2; exit 1; }
  local wanted
  # Every stanza of type deb again as deb-src, comments dropped.
  wanted="$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
    { n = split($0, lines, "\n"); out = ""; binary = 0
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^#/) continue
        if (lines[i] ~ /^Types:/) { binary = (lines[i] ~ /[ \t]deb([ \t]|$)/); lines[i] = "Types: deb-src" }
        out = out lines[i] "\n"
      }
      if (binary) { sub(/\n$/, "", out); print out } }' "$binary_list")"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # One apt at a time (scripts/install-packages.sh takes the same lock).
  exec 8<scripts/install-packages.sh
  flock 8
  if [ ! -f "$source_list" ] || [ "$(cat "$source_list")" != "$wanted" ]; then
    printf '%s\n' "$wanted" | "${sudo_cmd[@]}" tee "$source_list" >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
  elif ! compgen -G '/var/lib/apt/lists/*_source_Sources*' >/dev/null; then
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  exec 8>&-
}

# Unpacks Debian's source of package $1 into folder $2 and prints the unpacked folder. With a
# version $3, exactly that one; else the newest, and when the archive does not serve that one (a
# mirror without the security suite's sources), the release's.
fetch_source() {
  local package="$1" sources="$2" version="${3:-}" release
  release="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  mkdir -p "$sources"
  (
    cd "$sources" || exit 1
    rm -rf "$package"-*/
    if [ -n "$version" ]; then
      apt-get source -qq "$package=$version" >&2
    else
      apt-get source -qq "$package" >&2 2>/dev/null ||
        { echo "debian-source: $package: the newest source is not served; using $release's" >&2 &&
          apt-get source -qq "$package/$release" >&2; }
    fi
  ) >&2
  find "$sources" -maxdepth 1 -type d -name "$package-*" | head -n 1
}
