"""The content generators' random numbers: a splitmix64 stream.

Every generator under tools/ draws from a stream of its own, seeded with its
own constant, never from `random`, so that what it writes is the same on
every machine and every Python 3. Usage, from a generator one folder down:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from splitmix64 import SplitMix64
"""

MASK64 = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        """The next 64-bit draw."""
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        """A whole number in 0..n-1."""
        return self.next() % n

    def between(self, low, high):
        """A whole number in low..high, both included."""
        return low + self.next() % (high - low + 1)

    def chance(self, numerator, denominator):
        """True numerator times in denominator."""
        return self.below(denominator) < numerator

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffle(self, items):
        """Shuffles the list in place (Fisher-Yates, from the back)."""
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]

    def unit(self):
        """A draw in [0, 1) with 53 random bits."""
        return (self.next() >> 11) / float(1 << 53)
