# Entropy: how random the bytes look, block by block, as a chart in the output pane. Packed,
# compressed and encrypted data stand out as runs of blocks close to what random bytes give;
# those runs are bookmarked. Blocks are 256 bytes, or 1/64 of the selection when bytes are
# selected.
import math
from collections import Counter

BLOCK = 256
SELECTION_PARTS = 64
BAR_WIDTH = 32        # characters for 8 bits per byte
MAX_ROWS = 512        # a longer chart shows several blocks a row (their mean)
# A block is high when it reaches this share of the entropy random bytes of its length have on
# average: 7.2 bits per byte for long blocks, the usual mark of packed data. Short blocks cannot
# come near 8 (256 random bytes give 7.17 on average), so the mark scales with them: 6.46 for
# 256 bytes, which random and compressed data nearly always reach and machine code rarely does.
HIGH_SHARE = 0.9
SHORTEST_HIGH = 64    # blocks shorter than this tell too little to be marked
BOOKMARK_COLOUR = '#F0A050'


def random_entropy(n):
    """The mean entropy, in bits per byte, of n uniformly random bytes."""
    # Each byte value is counted k times with the binomial probability; the sum runs over the
    # counts that carry any weight.
    p = 1.0 / 256
    mean = n * p
    spread = 12 * math.sqrt(n * p * (1 - p)) + 2
    total = 0.0
    for k in range(max(1, int(mean - spread)), min(n, int(mean + spread)) + 1):
        log_weight = (math.lgamma(n + 1) - math.lgamma(k + 1) - math.lgamma(n - k + 1)
                      + k * math.log(p) + (n - k) * math.log1p(-p))
        total += math.exp(log_weight) * k * math.log2(k)
    return math.log2(n) - 256 * total / n


class EntropyMeter:
    """Shannon entropy of blocks of up to one length, with c * log2(c) looked up."""

    def __init__(self, longest):
        self.table = [0.0] + [c * math.log2(c) for c in range(1, min(longest, 1 << 16) + 1)]
        self.thresholds = {}

    def __call__(self, block):
        n = len(block)
        if n == 0:
            return 0.0
        counts = Counter(block).values()
        if n < len(self.table):
            weighted = sum(map(self.table.__getitem__, counts))
        else:
            weighted = sum(c * math.log2(c) for c in counts)
        return max(0.0, math.log2(n) - weighted / n)

    def is_high(self, bits, n):
        if n < SHORTEST_HIGH:
            return False
        if n not in self.thresholds:
            self.thresholds[n] = HIGH_SHARE * random_entropy(n)
        return bits >= self.thresholds[n]


def measured_bytes():
    """The bytes, their offset in the document and the block length; None without a document."""
    if getDocumentCount() == 0:
        return None, 0, 0
    if getSelectionLength() > 0:
        data = getSelection()
        if data is None:
            return None, 0, 0
        return data, getSelectionOffset(), max(1, -(-len(data) // SELECTION_PARTS))
    return getDocument(), 0, BLOCK


def bar(bits):
    filled = int(round(bits * BAR_WIDTH / 8))
    return '#' * filled + ' ' * (BAR_WIDTH - filled)


def main():
    data, base, block = measured_bytes()
    if data is None:
        print('Entropy: open a document first.')
        return
    name = getDocumentName()
    if not data:
        print('Entropy: %s is empty.' % name)
        return

    meter = EntropyMeter(block)
    starts = range(0, len(data), block)
    values = [meter(data[s:s + block]) for s in starts]
    high = [meter.is_high(bits, min(block, len(data) - s)) for s, bits in zip(starts, values)]

    print('Entropy of %s, bytes 0x%X-0x%X (%d bytes) in %d blocks of %d bytes, in bits per byte (0 to 8).'
          % (name, base, base + len(data) - 1, len(data), len(values), block))
    print('All of it: %.2f bits per byte.' % meter(data))
    per_row = -(-len(values) // MAX_ROWS)
    if per_row > 1:
        print('Each row shows the mean of %d blocks; "high" marks rows with a high block.' % per_row)
    lines = []
    for first in range(0, len(values), per_row):
        row = values[first:first + per_row]
        bits = sum(row) / len(row)
        mark = ' high' if any(high[first:first + per_row]) else ''
        lines.append('%08X %5.2f |%s|%s' % (base + first * block, bits, bar(bits), mark))
    print('\n'.join(lines))

    runs = []
    index = 0
    while index < len(values):
        if not high[index]:
            index += 1
            continue
        end = index
        while end < len(values) and high[end]:
            end += 1
        start = index * block
        length = min(end * block, len(data)) - start
        runs.append((base + start, length, meter(data[start:start + length])))
        index = end

    if not runs:
        print('No high-entropy runs.')
        return
    print('%d high-entropy run%s (packed, compressed or encrypted data), bookmarked:'
          % (len(runs), '' if len(runs) == 1 else 's'))
    for offset, length, bits in runs:
        setBookmark(offset, length, 'High entropy: %.2f bits per byte' % bits, BOOKMARK_COLOUR)
        print('  0x%X-0x%X  %d bytes  %.2f bits per byte' % (offset, offset + length - 1, length, bits))


main()
