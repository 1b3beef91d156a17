# Hashes: MD5, SHA-1 and SHA-256 of the selected bytes, or of the whole document when nothing
# is selected, printed to the output pane, ready to be looked up or pasted into a report.
import hashlib


def hashed_bytes():
    """The bytes to hash and a description of them; None without a document."""
    if getDocumentCount() == 0:
        return None, ''
    if getSelectionLength() > 0:
        data = getSelection()
        start = getSelectionOffset()
        if data is None:
            return None, ''
        return data, 'selection 0x%X-0x%X' % (start, start + len(data) - 1)
    return getDocument(), 'whole document'


def main():
    data, what = hashed_bytes()
    if data is None:
        print('Hashes: open a document first.')
        return
    print('Hashes of %s, %s (%d bytes):' % (getDocumentName(), what, len(data)))
    for label, digest in (('MD5', hashlib.md5), ('SHA-1', hashlib.sha1), ('SHA-256', hashlib.sha256)):
        print('%-8s %s' % (label, digest(data).hexdigest()))


main()
