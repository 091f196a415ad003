#!/usr/bin/python3
"""Times the engine's benchmark forecast done the vectorised numpy way.

Draws integers(0, n, size=(10000, 520)) from a PCG64 generator, takes the
cumulative sums and finds each simulation's first week at or above the
backlog. Prints the median time of several runs in milliseconds. bench_engine
runs it to compare; CI does not need numpy.
"""

import hashlib
import statistics
import sys
import time

import numpy as np

SAMPLES = [5.0, 3.0, 0.0, 7.0, 4.0, 6.0, 5.0, 5.0, 8.0, 2.0, 4.0, 6.0]
BACKLOG = 30
ITERATIONS = 10000
PERIODS = 520


def forecast():
    seed = int.from_bytes(hashlib.sha256(repr((BACKLOG, tuple(SAMPLES))).encode()).digest()[:4], "big")
    rng = np.random.Generator(np.random.PCG64(seed))
    table = np.array(SAMPLES)
    running = np.cumsum(table[rng.integers(0, len(SAMPLES), size=(ITERATIONS, PERIODS))], axis=1)
    reached = running >= BACKLOG
    outcomes = np.where(reached.any(axis=1), reached.argmax(axis=1) + 1, PERIODS)
    return np.percentile(outcomes, [50, 70, 85, 95])


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        forecast()
        times.append((time.perf_counter() - start) * 1000)
    print("%.3f" % statistics.median(times))


if __name__ == "__main__":
    main()
