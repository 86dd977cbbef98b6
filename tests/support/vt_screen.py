"""Shows what a terminal displays after receiving a program's output, through pyte.

    vt_screen.py ENCODING COLSxROWS:FILE [COLSxROWS:FILE ...]

Each FILE holds the bytes the terminal received while it had that size; between them the
terminal is resized, as a window is. ENCODING is the terminal's character set (a Python codec
name). Prints, in that character set:

    cursor ROW COLUMN            from 1
    cursor shown|hidden          whether the terminal shows the cursor
    attributes default|set       whether the next text would come in the terminal's own colours
    history N                    then the N rows scrolled off the top, oldest first
    screen N                     then the N rows, without trailing blanks
    colours                      then a line a row: a letter a cell, k r g y b m c w for the dark
                                 colours, capitals for the bright ones, "." for the default;
                                 trailing dots dropped
"""
import codecs
import sys

import pyte

LETTERS = {"black": "k", "red": "r", "green": "g", "brown": "y", "blue": "b",
           "magenta": "m", "cyan": "c", "white": "w"}


def colour_letter(cell):
    letter = LETTERS.get(cell.fg)
    if letter is None:
        return "."
    return letter.upper() if cell.bold else letter


def row_text(line, columns):
    return "".join(line[column].data for column in range(columns)).rstrip()


def main():
    encoding = sys.argv[1]
    segments = []
    for argument in sys.argv[2:]:
        size, path = argument.split(":", 1)
        columns, rows = (int(n) for n in size.split("x"))
        segments.append((columns, rows, path))

    screen = pyte.HistoryScreen(segments[0][0], segments[0][1], history=1000)
    stream = pyte.Stream(screen)
    decoder = codecs.getincrementaldecoder(encoding)()
    for columns, rows, path in segments:
        if (rows, columns) != (screen.lines, screen.columns):
            screen.resize(rows, columns)
        with open(path, "rb") as data:
            stream.feed(decoder.decode(data.read()))
    stream.feed(decoder.decode(b"", final=True))

    attrs = screen.cursor.attrs
    default = (attrs.fg == "default" and attrs.bg == "default" and not attrs.bold
               and not attrs.reverse)
    out = ["cursor %d %d" % (screen.cursor.y + 1, screen.cursor.x + 1),
           "cursor " + ("hidden" if screen.cursor.hidden else "shown"),
           "attributes " + ("default" if default else "set"),
           "history %d" % len(screen.history.top)]
    out += [row_text(line, screen.columns) for line in screen.history.top]
    out.append("screen %d" % screen.lines)
    for row in range(screen.lines):
        out.append(row_text(screen.buffer[row], screen.columns))
    out.append("colours")
    for row in range(screen.lines):
        line = screen.buffer[row]
        out.append("".join(colour_letter(line[column])
                           for column in range(screen.columns)).rstrip("."))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode(encoding))


main()
