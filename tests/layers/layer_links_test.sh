#!/usr/bin/env bash
# The build says what the code includes: the layers that each layer's target links directly (its
# LAYERS in mvrcg_layer) are exactly the layers whose headers the sources of its folder include.
# Each case is one argument "LAYER|FOLDER|LINKED,LINKED..." with the target's direct links;
# every case's LAYER counts as a layer name.
#
#   layer_links_test.sh CASE...
set -u
source "$(dirname "$0")/../support/checks.sh"

layers=()
for case in "$@"; do layers+=("${case%%|*}"); done
isLayer() {
  local name
  for name in "${layers[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

for case in "$@"; do
  IFS='|' read -r layer folder links <<< "$case"
  included=$(grep -rhoE '^#include "[A-Za-z0-9_]+/' "$folder/" --include='*.cpp' --include='*.hpp' |
    sed -E 's/^#include "//; s/\/$//' | sort -u | while read -r name; do
      if [ "$name" != "$layer" ] && isLayer "$name"; then echo "$name"; fi
    done)
  declared=$(tr ',' '\n' <<< "$links" | sed -nE 's/^(\$<LINK_ONLY:)?mvrcg_([a-z_]+)>?$/\2/p' | sort -u)
  check "$layer links the layers it includes ($(echo $included))" \
    test "$(echo $included)" = "$(echo $declared)"
done
finish
