"""Judges a peer's limit on a shared machine as bench/pairs.h judges the benchmarks' limits.

The two sides run in turns, pair after pair; a pair runs one side, the other, the other again
and the first again, and its ratio is of their sums, so that what changes over a pair, and what
a turn leaves to the next, weighs on both alike. The limit is judged on the median of the pairs'
ratios: a pair that the machine disturbs counts once. Where the machine
is busy (a load average of as many as its processors or more) the ratio judged is of the
processor time, which other work stretches less; where it is not, of the time on the clock.

    ratio = pairs.paired_ratio(lambda: pairs.timed(load_there), lambda: ours(file))
    ok = pairs.judged("openpyxl / here, 100000 cells", ratio, at_least=20) and ok
"""
import os
import statistics
import time

PAIRS = 9  # at least seven
BUSY_SHARE = 1


def timed(run):
    """Runs `run` once: its milliseconds on the clock and of the processor."""
    clock, processor = time.perf_counter(), time.process_time()
    run()
    return (time.perf_counter() - clock) * 1e3, (time.process_time() - processor) * 1e3


class Ratio:
    """One side against the other over the pairs: the medians of the pairs' ratios and of each
    side's times, in milliseconds, and how busy the machine was."""

    def __init__(self, pairs, load):
        self.pairs = len(pairs)
        self.clock = statistics.median(a[0] / b[0] for a, b in pairs)
        self.processor = statistics.median(a[1] / b[1] for a, b in pairs)
        self.side = tuple(statistics.median(a[i] / 2 for a, _ in pairs) for i in (0, 1))
        self.other = tuple(statistics.median(b[i] / 2 for _, b in pairs) for i in (0, 1))
        self.load = load
        self.processors = os.cpu_count() or 1

    def busy(self):
        return self.load >= BUSY_SHARE * self.processors

    def judged(self):
        return self.processor if self.busy() else self.clock


def paired_ratio(side, other, pairs=PAIRS):
    """`side` against `other`, each a function that runs once and gives its (clock, processor)
    milliseconds, as timed() does."""
    load = os.getloadavg()[0]
    def summed(a, b):
        return a[0] + b[0], a[1] + b[1]
    times = []
    for _ in range(pairs):
        first = side()
        others = summed(other(), other())
        times.append((summed(first, side()), others))
    return Ratio(times, max(load, os.getloadavg()[0]))


def judged(what, ratio, at_least=None, at_most=None):
    """Prints how `ratio` stands to its limit in a line that begins with `what`; whether it is met."""
    value = ratio.judged()
    met = (at_least is None or value >= at_least) and (at_most is None or value <= at_most)
    limit = f"at least {at_least:g}" if at_least is not None else f"at most {at_most:g}"
    how, other_how = ("in processor time", "on the clock") if ratio.busy() else \
        ("on the clock", "in processor time")
    other_value = ratio.clock if ratio.busy() else ratio.processor
    print(f"{what}: {value:.2f} {how} ({limit}: {'met' if met else 'NOT met'}), "
          f"{other_value:.2f} {other_how}; {ratio.side[1]:.1f} against {ratio.other[1]:.1f} ms "
          f"of processor time, {ratio.side[0]:.1f} against {ratio.other[0]:.1f} on the clock; "
          f"median of {ratio.pairs} pairs, load {ratio.load:.1f} on {ratio.processors} processors",
          flush=True)
    return met
