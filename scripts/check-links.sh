#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a relative link in README.md or docs/*.md names a file that is not there, or a heading
# (#anchor, as the forge makes it from the heading's text) that the named Markdown file does not have.
# An argument names another root to check (the tests use a small one with broken links).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

anchors() { # the anchors of a Markdown file's headings, outside fenced code
  awk '/^```/ { fenced = !fenced } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

bad=0
shopt -s nullglob
for doc in README.md docs/*.md; do
  dir=$(dirname "$doc")
  while IFS= read -r link; do
    target=${link%%#*}
    anchor=
    [[ $link == *#* ]] && anchor=${link#*#}
    case $target in *://* | mailto:*) continue ;; esac
    file=$doc
    if [[ -n $target ]]; then
      file=$dir/$target
      if [[ ! -e $file ]]; then
        echo "$doc: broken link $link (no $file)"
        bad=1
        continue
      fi
    fi
    if [[ -n $anchor && $file == *.md ]] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      echo "$doc: broken link $link (no heading #$anchor in $file)"
      bad=1
    fi
  done < <(grep -o '](\([^)]*\))' "$doc" | sed 's/^](//; s/)$//; s/ .*//')
done
exit $bad
