# Sourced by every stage of CI (.ci/<stage>): strict mode, the repository as the working folder,
# and what the stages share. A stage runs alone as `bash .ci/<stage>` and installs what it needs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
stage=$(basename "$0")

# The one way a stage fails: a message naming the stage, and status 1.
fail() {
  echo "FAILED: $stage: $*" >&2
  exit 1
}

# Commands run when the stage ends, however it ends, the last registered first.
exit_commands=()
at_exit() {
  exit_commands=("$1" "${exit_commands[@]}")
}
run_at_exit() {
  local command
  for command in "${exit_commands[@]}"; do
    eval "$command" || true
  done
}
trap run_at_exit EXIT

# Whether its input has a line that grep's arguments match. Unlike `grep -q` at the end of a
# pipe, it reads the input to its end: a writer that grep's early exit cuts off fails the pipe.
has_line() {
  local input
  input=$(cat)
  grep -q "$@" <<<"$input"
}

# A folder of the stage's own, removed when it ends.
scratch=$(mktemp -d)
at_exit 'rm -rf "$scratch"'

# Installs those of the packages named that are missing; with --bare, without their recommends.
# The package lists are updated once a CI run (.ci/run shares QUARFEL_CI_SHARED with its stages).
install_missing() {
  local options=()
  if [ "$1" = --bare ]; then
    options+=(--no-install-recommends)
    shift
  fi
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    local updated="${QUARFEL_CI_SHARED:-$scratch}/apt-updated"
    [ -e "$updated" ] || { apt-get update && touch "$updated"; }
    apt-get install -y "${options[@]}" "${missing[@]}"
  fi
}

# The Python sources that black and flake8 check: every *.py and every script that Python runs.
python_sources() {
  { git ls-files '*.py'; git grep -lE '^#!/usr/bin/env python3?$' -- ':!*.py'; } |
    sort -u
}

# The page's tools, as web/package-lock.json pins them, in web/node_modules: its formatter and
# linter, its tests' packages and Lighthouse. A CI run installs them afresh once, in its first
# stage that needs them (.ci/run shares QUARFEL_CI_SHARED); a stage run alone, like the builds,
# installs them only when they were not installed from this package.json and lock.
web_tools() {
  command -v npm >/dev/null || install_missing npm
  install_missing cmake
  local fresh=OFF shared="${QUARFEL_CI_SHARED:-}/web-tools"
  [ -z "${QUARFEL_CI_SHARED:-}" ] || [ -e "$shared" ] || fresh=ON
  cmake -DNPM="$(command -v npm)" -DFRESH=$fresh -P cmake/npm-ci.cmake >"$scratch/npm.log" 2>&1 ||
    { cat "$scratch/npm.log"; fail "npm ci in web/"; }
  [ -z "${QUARFEL_CI_SHARED:-}" ] || touch "$shared"
}

# The web build, build-web/, as the web stage makes it: the site, with the page's tools (its
# tests' axe-core and puppeteer-core among them) as web_tools shares them. Brought up to date.
site_build() {
  install_missing cmake make emscripten node-acorn esbuild fonttools python3-brotli \
    fonts-droid-fallback
  web_tools
  { cmake --preset web && cmake --build --preset web; } >"$scratch/web-build.log" 2>&1 ||
    { cat "$scratch/web-build.log"; fail "the web build"; }
}

# The native build with its tests, build/, as the tests stage makes it: for the stages that use
# build/quarfel or the end-to-end driver. Brought up to date, or made when missing.
native_build() {
  install_missing cmake g++ make libgtest-dev nodejs
  web_tools
  { cmake -S . -B build -DQUARFEL_WERROR=ON -DQUARFEL_TESTS=ON && cmake --build build -j2; } \
    >"$scratch/native-build.log" 2>&1 || { cat "$scratch/native-build.log"; fail "native build"; }
}

# Runs the commands given in two fresh clones of the last commit in different folders, one after
# the other, $1/twin and $1/elsewhere/twin, for packages that must come out the same to the byte.
build_twins() {
  local base=$1 twin
  shift
  rm -rf "$base"
  for twin in "$base/twin" "$base/elsewhere/twin"; do
    git clone -q "$PWD" "$twin"
    (cd "$twin" && eval "$*") >"$twin.log" 2>&1 || { cat "$twin.log"; fail "package build in $twin"; }
    sleep 2
  done
}

# Each file named, of the first twin under $1, is the same to the byte as the second twin's.
same_in_twins() {
  local base=$1 file
  shift
  for file in "$@"; do
    cmp "$file" "$base/elsewhere/twin${file#"$base/twin"}" ||
      fail "two builds of $(basename "$file") differ"
  done
  ls -l "$@"
  echo "two builds of each package: the same"
}

# lintian on a Debian package, pedantic and experimental tags included: any tag fails.
lintian_silent() {
  local status=0
  install_missing lintian
  dpkg-deb --info "$1"
  # Lintian leaves files in its temporary folder: the scratch folder takes them.
  TMPDIR="$scratch" lintian --pedantic --display-info --display-experimental \
    --fail-on error,warning,info,pedantic,experimental \
    "$1" >"$scratch/lintian.out" 2>"$scratch/lintian.err" || status=$?
  # As root, which CI may be, lintian says that it would rather not be; that alone is let pass.
  grep -v '^running with root privileges is not recommended!$' "$scratch/lintian.err" \
    >>"$scratch/lintian.out" || true
  [ "$status" = 0 ] && [ ! -s "$scratch/lintian.out" ] ||
    fail "lintian on $(basename "$1") (status $status): $(cat "$scratch/lintian.out")"
  echo "lintian on $(basename "$1"): no tags"
}

# The packages, made twice by the packages stage, in two fresh clones of the last commit:
# build-twins/twin and build-twins/elsewhere/twin. Made when missing or of another commit.
twins=(build-twins/twin build-twins/elsewhere/twin)
need_packages() {
  if [ "$(git -C "${twins[1]}" rev-parse HEAD 2>/dev/null)" != "$(git rev-parse HEAD)" ] ||
    ! ls "${twins[0]}"/build-deb/quarfel_*.deb "${twins[0]}"/build-windows/quarfel-*-win64.* \
      >/dev/null 2>&1; then
    bash .ci/packages
  fi
  deb=$(ls "${twins[0]}"/build-deb/quarfel_*.deb)
  zip=$(ls "${twins[0]}"/build-windows/quarfel-*-win64.zip)
  installer=$(ls "${twins[0]}"/build-windows/quarfel-*-win64.exe)
}

# Debian's Wine: its 64-bit launcher (off PATH) in $wine, its server in $wineserver. Installed
# without its recommends: the launcher is all that is needed.
need_wine() {
  install_missing --bare wine64
  wine=$(dpkg -L wine64 | awk '/\/wine64$/ && !found { print; found = 1 }')
  wineserver="$(dirname "$wine")/wineserver"
}
