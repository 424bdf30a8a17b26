#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from the shapes of kvn80.svg with
# ImageMagick's own drawing (Debian's ImageMagick cannot read SVG without extra delegates).
set -euo pipefail
cd "$(dirname "$0")"
for s in 64 128; do
  f() { echo "scale=4; $1*$s/64" | bc; }
  convert -size "${s}x${s}" xc:none \
    -fill '#c62828' -stroke '#7f0000' -strokewidth "$(f 2)" \
    -draw "roundrectangle $(f 4),$(f 4) $(f 60),$(f 60) $(f 8),$(f 8)" \
    -stroke none -fill '#263238' -draw "roundrectangle $(f 12),$(f 12) $(f 52),$(f 30) $(f 2),$(f 2)" \
    -fill '#76ff03' -draw "rectangle $(f 16),$(f 19) $(f 36),$(f 23)" \
    -fill '#3b7f02' -draw "rectangle $(f 38),$(f 19) $(f 48),$(f 23)" \
    -stroke '#7f0000' -strokewidth "$(f 1)" \
    -fill '#ffeb3b' -draw "circle $(f 18),$(f 42) $(f 22),$(f 42)" \
    -fill '#76ff03' -draw "circle $(f 32),$(f 42) $(f 36),$(f 42)" \
    -fill '#ffffff' -draw "circle $(f 46),$(f 42) $(f 50),$(f 42)" \
    -stroke none -fill '#ffcdd2' -draw "roundrectangle $(f 14),$(f 51) $(f 50),$(f 54) $(f 1.5),$(f 1.5)" \
    "kvn80-$s.png"
done
