#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The link check finds exactly the broken links of a small tree and passes the good ones.
set -euo pipefail
here=$(dirname "$0")
if out=$(bash "$here/../../scripts/check-links.sh" "$here/links_fixture"); then
  echo "the check passed a tree with broken links"
  exit 1
fi
expected='README.md: broken link docs/missing.md (no ./docs/missing.md)
README.md: broken link docs/a.md#no-such-heading (no heading #no-such-heading in ./docs/a.md)
docs/a.md: broken link #not-a-heading (no heading #not-a-heading in docs/a.md)'
if [[ $out != "$expected" ]]; then
  printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$out"
  exit 1
fi
