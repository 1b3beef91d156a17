# Strings: the readable text inside a binary, for a first look at a sample. Every run of at
# least five printable ASCII characters, and every run of at least five UTF-16LE characters
# from the same range (how Windows programs keep most of their text), goes into a new document,
# one a line: offset in hex, A (ASCII) or U (UTF-16LE), the text. With bytes selected only the
# selection is searched; offsets stay those of the document.
import re

MIN_LENGTH = 5
ASCII_RUN = re.compile(rb'[\x20-\x7e]{%d,}' % MIN_LENGTH)
UTF16_RUN = re.compile(rb'(?:[\x20-\x7e]\x00){%d,}' % MIN_LENGTH)


def searched_bytes():
    """The selected bytes and their offset, else the whole document; None without one."""
    if getDocumentCount() == 0:
        return None, 0
    if getSelectionLength() > 0:
        return getSelection(), getSelectionOffset()
    return getDocument(), 0


def main():
    data, base = searched_bytes()
    if data is None:
        print('Strings: open a document first.')
        return
    found = [(m.start(), 'A', m.group()) for m in ASCII_RUN.finditer(data)]
    ascii_count = len(found)
    # Every second byte of a UTF-16LE run is its zero high byte.
    found += [(m.start(), 'U', m.group()[::2]) for m in UTF16_RUN.finditer(data)]
    utf16_count = len(found) - ascii_count
    found.sort(key=lambda entry: entry[0])

    name = getDocumentName()
    print('Strings: %d ASCII and %d UTF-16LE strings of %d or more characters in %s.'
          % (ascii_count, utf16_count, MIN_LENGTH, name))
    if not found:
        return
    lines = [b'%08X %s %s' % (base + offset, kind.encode(), text) for offset, kind, text in found]
    lines.append(b'')
    newDocument('Strings of ' + name, 0)
    setDocument(b'\n'.join(lines))


main()
