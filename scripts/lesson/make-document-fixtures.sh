#!/usr/bin/env bash
# Makes the teacher's documents of the test fixtures as a word processor
# saves them: tests/fixtures/documents/sources/NAME.fodt becomes
# tests/fixtures/documents/NAME.odt and NAME.docx, saved by LibreOffice
# Writer. The results are committed, so the tests need no LibreOffice; run
# this again only after changing a source document.
#
# Needs LibreOffice Writer (Debian: libreoffice-writer-nogui), which urok
# itself does not need; it is therefore not in install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

fixtures=tests/fixtures/documents
command -v soffice >/dev/null 2>&1 || {
  echo "make-document-fixtures: soffice is missing: apt-get install libreoffice-writer-nogui" >&2
  exit 1
}

# A profile of its own, so that neither the user's settings nor a running
# LibreOffice take part.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for source in "$fixtures"/sources/*.fodt; do
  name=$(basename "$source" .fodt)
  for filter in 'odt:writer8' 'docx:MS Word 2007 XML'; do
    extension=${filter%%:*}
    soffice -env:UserInstallation="file://$work/profile" --headless \
      --convert-to "$filter" --outdir "$work/out" "$source" >"$work/log" 2>&1 ||
      { cat "$work/log" >&2; exit 1; }
    mv "$work/out/$name.$extension" "$fixtures/$name.$extension"
    echo "make-document-fixtures: $fixtures/$name.$extension ($(soffice --version | head -n 1 | cut -d' ' -f1-2))"
  done
done
