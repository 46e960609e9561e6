#!/usr/bin/env python3
"""Lists the message ids that a design text names and that have no text in
the sample message sources (data/sample/messages/QZRMSGnn.txt), where the
kit would compile a placeholder instead.

    scripts/list-missing-messages.py DOCUMENT.md [--sources DIR] [--all]

An id is taken where the text speaks of a message: after "says", "tells",
"asks", "message(s)", "text(s)", "narration", "question", after a speaker
letter ("K 6461"), and within a chain of such ids ("6455 (mode 0) or 3242",
of a range "6386..6396" its two ends). Numbers named as persons,
places, items, catalogue entries, images, sounds, music or jobs are left
out. Each missing id is listed with the heading of the section that names
it; --all lists the ids found, texts or not.
"""
import argparse
import os
import re
import sys

MESSAGE_WORDS = r"(?:says?|tells?(?: \w+)?|asks?(?: \w+)?|messages?|texts?|narrations?|questions?|answers with|" \
                r"shows?|with message|yes/no question|→ \w+|\b[KPHARL]|\b1073|\b1069|\b1079|\b1082|\b1084|\b1098)"
NOT_MESSAGE = re.compile(
    r"(?:person|persons|place|places|item|items|entry|entries|catalogue|image|picture|sound|effect|music|"
    r"job|type|types|facility|class|classes|id|ids|gold|faction|factions|flag|flags|z-order|style|mode|"
    r"country|province|slot|slots|day|days|year|value|key|title|titles|skill|art|arts|order|orders|counter|"
    r"trigger|kind|kinds|goods|route|menu|row|rows|archive|chunk|file|bit|bits|byte|bytes|offset|card|"
    r"cards|keeper|officer|lord|head|amount|price|level|at most|below|above|least|capped|than|to|of|by|"
    r"\+|-|−|×|/|=|<|>)\s*$",
    re.IGNORECASE)
NUMBER = re.compile(r"(?<![\w.])(\d{4,5})(?:\s*(?:\.\.|–|-)\s*(\d{4,5}))?(?![\w])")


def load_texts(directory):
    ids = set()
    for name in sorted(os.listdir(directory)):
        if not re.fullmatch(r"QZRMSG\d\d\.txt", name):
            continue
        with open(os.path.join(directory, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"(\d+)\t(.*)", line)
                if m and m.group(2).strip():
                    ids.add(int(m.group(1)))
    return ids


def named_ids(text):
    """(id, heading) for every id the text names as a message."""
    found = []
    heading = ""
    context = re.compile(MESSAGE_WORDS + r"\s*$")
    for line in text.splitlines():
        if line.startswith("#"):
            heading = line.lstrip("# ").strip()
            continue
        last_end = -1
        for m in NUMBER.finditer(line):
            before = line[max(0, m.start() - 40):m.start()]
            chained = last_end >= 0 and re.fullmatch(r"[\s,;]*(?:\([^()]*\))?[\s,;]*(?:or|and|to)?\s*(?:\([^()]*\))?\s*",
                                                     line[last_end:m.start()]) is not None
            near = before[-25:]
            speaks = context.search(near.rstrip("( ")) is not None
            speaker = re.match(r"\s*(?:says|asks|tells|→|\d{4,5})", line[m.end():]) is not None
            if not (speaks or chained) or NOT_MESSAGE.search(near) or speaker:
                last_end = -1
                continue
            first = int(m.group(1))
            last = int(m.group(2)) if m.group(2) else first
            if not 1000 <= first <= 29999 or last < first or last - first > 200:
                last_end = -1
                continue
            found.append((first, heading))
            if last != first:
                found.append((last, heading))
            last_end = m.end()
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("document")
    parser.add_argument("--sources", default=os.path.join(here, "..", "data", "sample", "messages"))
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    texts = load_texts(args.sources)
    with open(args.document, encoding="utf-8") as f:
        named = named_ids(f.read())
    seen = set()
    missing = 0
    for i, heading in named:
        if i in seen:
            continue
        seen.add(i)
        if args.all or i not in texts:
            print(f"{i}\t{'text' if i in texts else 'MISSING'}\t{heading}")
            missing += i not in texts
    print(f"{missing} missing of {len(seen)} named", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
