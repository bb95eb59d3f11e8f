"""The peer of vcard_bench: reads every card file of a folder with vobject.readOne and prints the number of
cards read and the seconds it took, as "<cards> <seconds>". Run with Debian's own python3, which sees the
python3-vobject package."""

import os
import sys
import time

import vobject


def main():
    folder = sys.argv[1]
    names = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".vcf"))
    start = time.perf_counter()
    cards = 0
    for name in names:
        with open(name, encoding="utf-8", newline="") as stream:
            card = vobject.readOne(stream)
        if card.name.upper() == "VCARD":
            cards += 1
    print(cards, time.perf_counter() - start)


if __name__ == "__main__":
    main()
