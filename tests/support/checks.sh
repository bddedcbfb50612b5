# Sourced by the end-to-end tests: a fresh working folder that is removed on exit, and checks
# that each print ok or FAILED with their label, tallied by finish.
work=$(mktemp -d)
mounted=()
trap 'for m in "${mounted[@]}"; do umount -l "$m"; done; rm -rf "$work"' EXIT
passes=0
failures=0
check() {  # check LABEL CONDITION...
  local label=$1; shift
  if "$@"; then echo "ok: $label"; passes=$((passes + 1)); else echo "FAILED: $label"; failures=$((failures + 1)); fi
}
finish() {
  echo "$passes passed, $failures failed"
  test "$failures" -eq 0
}
# smallDisk FOLDER OPTIONS: a file system of its own at FOLDER, a tmpfs mounted with OPTIONS
# (size=64k, nr_inodes=8), unmounted on exit; false where this process may not mount one (it
# takes root), and the caller skips what needs it.
smallDisk() {
  mkdir -p "$1" && mount -t tmpfs -o "$2" tmpfs "$1" 2> /dev/null || return 1
  mounted+=("$1")
}
# freeInodes FOLDER: the inodes left on the file system of FOLDER.
freeInodes() { df --output=iavail "$1" | tail -n 1 | tr -d ' '; }
