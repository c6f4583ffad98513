#!/usr/bin/env bash
# Draws the agent's button images with ImageMagick. Each file is named
# <resource id>_<name>.png; the build embeds every such file under its id.
# Run from anywhere: bash agent/res/make_images.sh
set -euo pipefail
cd "$(dirname "$0")"

FONT_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
ACCENT='#0390d5'      # the blue of the percentage bar
ACCENT_DARK='#026a9e'

# Makes the PNG deterministic: no time stamps or other ancillary chunks.
png() {
  local out=${@: -1}
  convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time,tIME "PNG32:$out"
}

# button <file> <width> <height> <radius> <fill> <border> <text colour> <font> <point size> <label>
button() {
  local file=$1 w=$2 h=$3 r=$4 fill=$5 border=$6 ink=$7 font=$8 pt=$9 label=${10}
  png -size "${w}x${h}" xc:none \
      -fill "$fill" -stroke "$border" -strokewidth 1 \
      -draw "roundrectangle 0.5,0.5 $((w - 2)).5,$((h - 2)).5 $r,$r" \
      -stroke none -fill "$ink" -font "$font" -pointsize "$pt" \
      -gravity center -annotate +0+0 "$label" \
      "$file"
}

# Mode buttons: off look (light) and mode-on look (filled with a tick at the left).
mode_button() {
  local off=$1 on=$2 label=$3 w=118 h=30
  button "$off" $w $h 6 '#f2f8fc' '#7fb8dc' "$ACCENT_DARK" "$FONT" 11 "$label"
  png -size "${w}x${h}" xc:none \
      -fill "$ACCENT" -stroke "$ACCENT_DARK" -strokewidth 1 \
      -draw "roundrectangle 0.5,0.5 $((w - 2)).5,$((h - 2)).5 6,6" \
      -stroke white -strokewidth 2 -fill none \
      -draw "polyline 9,15 13,19 20,10" \
      -stroke none -fill white -font "$FONT_BOLD" -pointsize 11 \
      -gravity center -annotate +6+0 "$label" \
      "$on"
}

button 145_start.png 160 44 8 "$ACCENT" "$ACCENT_DARK" white "$FONT_BOLD" 16 'Start'
mode_button 137_font.png 138_font_on.png 'Font'
mode_button 139_font_only.png 140_font_only_on.png 'Font Only'
mode_button 135_font_in_file.png 136_font_in_file_on.png 'Font in File'
mode_button 133_detail.png 134_detail_on.png 'Detail'
button 143_selective.png 118 30 6 '#fff7e6' '#d9a441' '#5a3d00' "$FONT" 11 'Selective'
button 141_excel.png 96 28 5 '#eef7ee' '#5f9e62' '#1f4d21' "$FONT" 11 'Excel'
button 142_kvd.png 96 28 5 '#eef3fa' '#6b8fc2' '#1d3557' "$FONT" 11 'KVD'
button 132_close.png 96 28 5 '#f4f6f8' '#9aa5b1' '#26323d' "$FONT" 11 'Close'

# Caption buttons of the top-right corner: menu, minimise, close.
caption() {
  local file=$1 draw=$2
  png -size 20x20 xc:none -fill '#e9edf1' -stroke '#9aa5b1' -strokewidth 1 \
      -draw 'roundrectangle 0.5,0.5 18.5,18.5 3,3' \
      -stroke '#26323d' -strokewidth 2 -fill none -draw "$draw" "$file"
}
caption 148_menu.png 'line 5,6 14,6 line 5,10 14,10 line 5,14 14,14'
caption 147_minimise.png 'line 5,13 14,13'
caption 146_close_x.png 'line 6,6 13,13 line 13,6 6,13'

# Backgrounds, drawn at the top-left corner of their dialogs on white: a title band
# (the drag area) with the product name. The main dialog's band is 40 pixels high,
# the user-information dialog's 14 dialog units (about 28 pixels).
KFONT_BOLD=/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf
KFONT=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
png -size 760x40 gradient:"$ACCENT"-"$ACCENT_DARK" \
    -fill white -font "$KFONT_BOLD" -pointsize 16 -gravity west -annotate +46+0 '케스트랄럭스 2025' \
    -fill '#d6ecf8' -font "$KFONT" -pointsize 12 -annotate +196+1 '점검용' \
    -fill white -stroke none -draw 'roundrectangle 12,9 34,31 5,5' \
    -fill "$ACCENT_DARK" -font "$FONT_BOLD" -pointsize 15 -gravity northwest -annotate +17+10 'K' \
    130_main_background.png
png -size 760x28 gradient:"$ACCENT"-"$ACCENT_DARK" \
    -fill white -font "$KFONT_BOLD" -pointsize 12 -gravity west -annotate +10+0 '사용자 정보 입력' \
    166_userinfo_background.png

# The window icon.
png -size 48x48 xc:none -fill "$ACCENT" -stroke "$ACCENT_DARK" -strokewidth 2 \
    -draw 'roundrectangle 1,1 46,46 9,9' \
    -stroke none -fill white -font "$FONT_BOLD" -pointsize 30 -gravity center -annotate +0+0 'K' \
    128_icon.png
