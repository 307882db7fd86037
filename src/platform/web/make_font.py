#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Cuts the Mincho face down to the characters the game draws, for the page.

usage: make_font.py SOURCE.ttf OUT.ttf

The IPA Font License allows a derived font (Article 2.7) on its conditions (Article 3.1): it
keeps the licence, ships with a way back to the original (the README of the site's fonts/
folder) and carries neither "IPA" nor the original's name in its own names or file name.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Printable ASCII: the clock ("01:59"), scores ("-0280"), counts ("x3"), and room to spare for
# any Latin text the game draws.
CHARACTERS = [*range(0x20, 0x7F)]
FAMILY = "Frostmere Mincho"


def main(source, out):
    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.hinting = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CHARACTERS)
    subsetter.subset(font)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            names.setName(FAMILY + " subset", 3, record.platformID, record.platEncID,
                          record.langID)
        elif record.nameID == 6:
            names.setName("FrostmereMincho", 6, record.platformID, record.platEncID,
                          record.langID)
    for record in names.names:
        if record.nameID != 0 and "IPA" in record.toUnicode():
            sys.exit(f"make_font.py: name {record.nameID} still names the original")
    font.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
