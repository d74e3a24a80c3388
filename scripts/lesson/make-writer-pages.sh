#!/usr/bin/env bash
# Makes the LibreOffice Writer pages of the page corpus from their source
# documents: tests/fixtures/pages/wordprocessor/writer-sources/NAME.fodt
# becomes tests/fixtures/pages/wordprocessor/NAME.htm, with its pictures
# beside it, as Writer's "HTML Document" export writes them. The results are
# committed, so the tests need no LibreOffice; run this again only after
# changing a source document.
#
# Needs LibreOffice Writer (Debian: libreoffice-writer-nogui), which urok
# itself does not need; it is therefore not in install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

corpus=tests/fixtures/pages/wordprocessor
command -v soffice >/dev/null 2>&1 || {
  echo "make-writer-pages: soffice is missing: apt-get install libreoffice-writer-nogui" >&2
  exit 1
}

# A profile of its own, so that neither the user's settings nor a running
# LibreOffice take part.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for source in "$corpus"/writer-sources/*.fodt; do
  name=$(basename "$source" .fodt)
  rm -f "$corpus/$name".htm "$corpus/$name"_html_*
  soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to 'html:HTML (StarWriter)' --outdir "$work/out" "$source" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
  mv "$work/out/$name.html" "$corpus/$name.htm"
  for picture in "$work/out/$name"_html_*; do
    [ -e "$picture" ] && mv "$picture" "$corpus/"
  done
  echo "make-writer-pages: $corpus/$name.htm ($(soffice --version | head -n 1 | cut -d' ' -f1-2))"
done
