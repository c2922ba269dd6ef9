# shellcheck shell=bash
# Sourced first by every CI stage: strict mode, the repository's root as the working folder, and
# what the stages share.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Installs those of the packages named that are missing; with --bare, without their recommends.
install_missing() {
  local options=()
  if [ "$1" = --bare ]; then
    options+=(--no-install-recommends)
    shift
  fi
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    [ -n "${apt_updated:-}" ] || apt-get -o DPkg::Lock::Timeout=1200 update
    apt_updated=1
    apt-get -o DPkg::Lock::Timeout=1200 install -y "${options[@]}" "${missing[@]}"
  fi
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Commands run when the stage ends, however it ends: the last one given first.
exit_commands=()
at_exit() {
  exit_commands=("$*" ${exit_commands[@]+"${exit_commands[@]}"})
}
run_exit_commands() {
  local status=$?
  for command in ${exit_commands[@]+"${exit_commands[@]}"}; do
    eval "$command" || status=1
  done
  exit "$status"
}
trap run_exit_commands EXIT

scratch=$(mktemp -d)
at_exit 'rm -rf "$scratch"'
