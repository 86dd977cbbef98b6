"""Shows what an 80x25 ANSI terminal displays after receiving a file's bytes.

    ansi_screen.py FILE

Prints the screen's rows, without trailing blanks and without the empty rows at the end; then a
line "--"; then one line per row of the colour each character was drawn in: k r g y b m c w for
the dark colours black, red, green, brown, blue, magenta, cyan and light grey, the capital letter
for the bright one, "." for a blank and for the terminal's default colour, "!" for reverse video;
then a line "--" and one line per row of its cells' background colours, in runs: "k80" for a row
black across all 80 columns, "." for the terminal's default. A line feed also returns the cursor
to column 1, as a terminal's output processing does.
"""
import sys

import pyte

LETTERS = {"black": "k", "red": "r", "green": "g", "brown": "y", "blue": "b",
           "magenta": "m", "cyan": "c", "white": "w"}


def colour_letter(cell):
    if cell.reverse:
        return "!"
    letter = LETTERS.get(cell.fg)
    if letter is None or cell.data == " ":
        return "."
    return letter.upper() if cell.bold else letter


def background_runs(cells):
    runs = []
    for cell in cells:
        letter = LETTERS.get(cell.bg, ".")
        if runs and runs[-1][0] == letter:
            runs[-1][1] += 1
        else:
            runs.append([letter, 1])
    return "".join(letter + str(count) for letter, count in runs)


def main():
    screen = pyte.Screen(80, 25)
    screen.set_mode(pyte.modes.LNM)
    stream = pyte.ByteStream(screen)
    with open(sys.argv[1], "rb") as data:
        stream.feed(data.read())

    texts, colours, backgrounds = [], [], []
    for row in range(screen.lines):
        cells = [screen.buffer[row][column] for column in range(screen.columns)]
        texts.append("".join(cell.data for cell in cells).rstrip())
        colours.append("".join(colour_letter(cell) for cell in cells).rstrip("."))
        backgrounds.append(background_runs(cells))
    default = background_runs([screen.buffer[0][0].__class__(" ")] * screen.columns)
    while texts and not texts[-1] and not colours[-1] and backgrounds[-1] == default:
        texts.pop()
        colours.pop()
        backgrounds.pop()
    sys.stdout.write("\n".join(texts + ["--"] + colours + ["--"] + backgrounds) + "\n")


main()
