#!/usr/bin/env bash
# msgfmt --check passes every translation catalogue, and a placeholder lost in a translation is
# refused both by msgfmt and by the generator of the text tables.
# Usage: check.sh PO_FOLDER PYTHON. Exit 77 (skipped) when msgfmt is not installed.
set -euo pipefail
po=$1
python=$2
command -v msgfmt >/dev/null || { echo "msgfmt is not installed (Debian gettext)"; exit 77; }

status=0
for catalogue in "$po"/*.po; do
  msgfmt --check -o /dev/null "$catalogue" || { echo "FAIL: msgfmt refuses $catalogue"; status=1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for language in en nl de fr pl it es; do
  cp "$po/$language.po" "$work/"
done
# The Dutch result line loses its {reason}.
sed -i 's/^msgstr "Niet omgezet: {reason}"$/msgstr "Niet omgezet"/' "$work/nl.po"
if cmp -s "$po/nl.po" "$work/nl.po"; then
  echo "FAIL: the placeholder to remove is not in nl.po"
  exit 1
fi
if msgfmt --check -o /dev/null "$work/nl.po" 2>"$work/msgfmt.txt"; then
  echo "FAIL: msgfmt took a translation without its {reason}"
  status=1
elif ! grep -q "argument 'reason'" "$work/msgfmt.txt"; then
  echo "FAIL: msgfmt refused the catalogue for another reason:"
  cat "$work/msgfmt.txt"
  status=1
fi
if "$python" "$po/generate_texts.py" "$work/entries.h" "$work/texts.cpp" \
  "$work"/{en,nl,de,fr,pl,it,es}.po 2>"$work/generator.txt"; then
  echo "FAIL: the generator took a translation without its {reason}"
  status=1
elif ! grep -q "placeholders" "$work/generator.txt"; then
  echo "FAIL: the generator refused the catalogues for another reason:"
  cat "$work/generator.txt"
  status=1
fi
exit $status
