#!/usr/bin/python3
"""Regenerates the numpy golden vectors of the forecast engine's tests.

numpy's PCG64 bit generator, its SeedSequence seeding and its Generator are an
independent implementation of the streams the engine must reproduce bit for
bit. This script draws the same streams and runs the same simulation with
numpy, and writes the results as C++ tables:

    /usr/bin/python3 tools/numpy_golden.py > tests/engine/NumpyGolden.inc

Needs python3-numpy; CI does not run it.
"""

import hashlib
import math
import random
import struct

import numpy as np

TABLE_SEED = 20261031


def generator(seed):
    return np.random.Generator(np.random.PCG64(seed))


def derive_seed(samples, backlog):
    text = repr((backlog, tuple(samples)))
    return int.from_bytes(hashlib.sha256(text.encode("utf-8")).digest()[:4], "big"), text


def run_forecast(samples, backlog, iterations, max_periods, seed, horizon):
    """The engine's Monte Carlo run, vectorised: every simulation draws
    max_periods indices, and the running totals are cumulative sums, which
    add in order like the engine does."""
    if horizon is None and backlog == 0:
        seed = 0  # nothing is drawn, so no seed is derived
    elif seed is None:
        seed, _ = derive_seed(samples, backlog)
    outcomes = np.zeros(iterations, dtype=np.int64)
    totals = np.zeros(iterations) if horizon is not None else None
    inconclusive = False
    if horizon is not None or backlog > 0:
        rng = generator(seed)
        table = np.array(samples, dtype=np.float64)
        draws = rng.integers(0, len(samples), size=(iterations, max_periods))
        running = np.cumsum(table[draws], axis=1)
        if backlog > 0 and max_periods == 0:
            inconclusive = True
        elif backlog > 0:
            reached = running >= float(backlog)
            hit = reached.any(axis=1)
            outcomes = np.where(hit, reached.argmax(axis=1) + 1, max_periods).astype(np.int64)
            inconclusive = bool((~hit).any())
        if horizon is not None and horizon > 0:
            totals = running[:, horizon - 1].copy()
    sorted_outcomes = np.sort(outcomes).astype(np.float64)
    percentiles = [float(np.percentile(sorted_outcomes, q)) for q in (50, 70, 85, 95)]
    tickets = None
    if totals is not None:
        tickets = [math.floor(float(np.percentile(np.sort(totals), 100 - level))) for level in (50, 70, 85, 95)]
    return seed, outcomes, totals, percentiles, inconclusive, tickets


def cpp_double(value):
    # Hexadecimal floating literals carry the exact value.
    return float(value).hex()


def fnv1a(values):
    """64-bit FNV-1a over the little-endian bytes of the values."""
    digest = 0xCBF29CE484222325
    for value in values:
        for byte in value:
            digest = ((digest ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return digest


def outcome_digest(outcomes):
    return fnv1a(struct.pack("<q", int(v)) for v in outcomes)


def totals_digest(totals):
    return fnv1a(struct.pack("<d", float(v)) for v in totals)


def generator_cases(rand):
    print("// seed, first three 64-bit words, first three doubles of a fresh generator")
    print("const GoldenStream goldenStreams[] = {")
    seeds = [0, 1, 42, 2**32 - 1, 2**32, 2**32 + 5, 2**64 - 1] + [rand.getrandbits(64) for _ in range(5)]
    for seed in seeds:
        bits = generator(seed).bit_generator
        words = [int(bits.random_raw()) for _ in range(3)]
        doubles = generator(seed).random(3)
        print("    {%#xULL, {%s}, {%s}}," % (
            seed,
            ", ".join("%#018xULL" % w for w in words),
            ", ".join(cpp_double(d) for d in doubles)))
    print("};")
    print()
    print("// seed, bound, the first twelve Generator.integers(0, bound) draws")
    print("const GoldenBounded goldenBounded[] = {")
    bounds = [2, 3, 10, 12, 1000, 2**31 - 1, 2**31 + 1, 3 * 2**30 + 7, 2**32 - 1, 2**32]
    for bound in bounds:
        seed = rand.getrandbits(32)
        draws = generator(seed).integers(0, bound, size=12)
        print("    {%dULL, %dLL, {%s}}," % (seed, bound, ", ".join(str(int(d)) for d in draws)))
    print("};")
    print()


def advance_cases():
    print("// seed, words to jump (high and low 64 bits), the next three 64-bit words after PCG64.advance")
    print("const GoldenAdvance goldenAdvances[] = {")
    cases = [(42, 0), (42, 1), (42, 5), (7, 2**20 + 3), (7, 5200000), (2**64 - 1, 2**64 + 17),
             (3, 2**128 - 1)]
    for seed, steps in cases:
        bits = np.random.PCG64(seed)
        bits.advance(steps)
        words = [int(bits.random_raw()) for _ in range(3)]
        print("    {%#xULL, %#018xULL, %#018xULL, {%s}}," % (
            seed, steps >> 64, steps & 0xFFFFFFFFFFFFFFFF, ", ".join("%#018xULL" % w for w in words)))
    print("};")
    print()


def runner_cases(rand):
    print("// samples, backlog, iterations, periods, seed (0 = derived), horizon (-1 = none)")
    print("// -> seed used, p50 .. p95, inconclusive, first outcomes, digest of outcomes,")
    print("//    tickets by horizon, digest of horizon totals")
    print("const GoldenRun goldenRuns[] = {")
    cases = []
    fixed = [
        ([5.0, 3.0, 0.0, 7.0, 4.0, 6.0, 5.0, 5.0, 8.0, 2.0, 4.0, 6.0], 30, 10000, 520, None, None),
        ([5.0, 3.0, 7.0], 20, 10, 10, 42, 2),
        ([0.0, 0.0, 0.0], 5, 50, 520, None, 520),
        ([5.0], 12, 20, 520, None, None),
        ([5.5, 3.3000000000000003], 500, 300, 520, None, 100),
        ([0.0, 0.25, 0.5], 500, 200, 520, 7, None),
        # With ten samples, seed 59171 rejects a bounded draw in week 173 of
        # the fifteenth simulation: after the backlog is reached, before it,
        # and up to a horizon.
        ([float(v) for v in range(10)], 40, 20, 520, 59171, None),
        ([v + 0.5 for v in range(10)], 40, 20, 520, 59171, None),
        ([float(v) for v in range(10)], 100000, 20, 520, 59171, 300),
        ([float(v) for v in range(10)], 0, 20, 520, 59171, 200),
    ]
    cases.extend(fixed)
    for _ in range(40):
        count = rand.randint(1, 12)
        samples = []
        for _ in range(count):
            kind = rand.random()
            if kind < 0.2:
                samples.append(0.0)
            elif kind < 0.6:
                samples.append(float(rand.randint(1, 15)))
            else:
                percent = rand.choice([-50.0, -12.5, 10.0, 33.0, 250.0])
                samples.append((percent / 100 + 1) * float(rand.randint(0, 15)))
        backlog = rand.choice([0, 1, 2, 5, 17, 30, 64, 120, 250, 499, 500])
        iterations = rand.choice([1, 7, 100, 500, 2000])
        max_periods = rand.choice([520, 520, 520, 52, 1, 0])
        seed = rand.choice([None, rand.getrandbits(32), rand.getrandbits(64)])
        horizon = rand.choice([None, None, 0, rand.randint(0, max_periods), max_periods])
        cases.append((samples, backlog, iterations, max_periods, seed, horizon))
    for samples, backlog, iterations, max_periods, seed, horizon in cases:
        seed_used, outcomes, totals, percentiles, inconclusive, tickets = run_forecast(
            samples, backlog, iterations, max_periods, seed, horizon)
        first = ", ".join(str(int(v)) for v in outcomes[:8])
        print("    {{%s}, %d, %d, %d, %#xULL, %d," % (
            ", ".join(cpp_double(s) for s in samples), backlog, iterations, max_periods,
            seed if seed is not None else 0, horizon if horizon is not None else -1))
        print("     %#xULL, {%s}, %s, {%s}, %#018xULL," % (
            seed_used, ", ".join(cpp_double(p) for p in percentiles), "true" if inconclusive else "false",
            first, outcome_digest(outcomes)))
        print("     {%s}, %#018xULL}," % (
            ", ".join(str(t) for t in tickets) if tickets is not None else "",
            totals_digest(totals) if totals is not None else 0))
    print("};")
    print()


def long_samples(count, stride, modulus, scale):
    """A long sample list both sides can build without storing it: sample i
    is ((i * stride) mod modulus) * scale."""
    index = np.arange(count, dtype=np.int64)
    return ((index * stride) % modulus).astype(np.float64) * scale


def long_runner_cases():
    print("// Sample lists of 10^5 to 3*10^6 entries, where a bounded draw is rejected")
    print("// now and then: count, stride, modulus, scale (sample i is")
    print("// ((i * stride) mod modulus) * scale), backlog, iterations, periods, seed,")
    print("// horizon (-1 = none) -> p50 .. p95, inconclusive, first outcomes, digest of")
    print("// outcomes, tickets by horizon, digest of horizon totals")
    print("const GoldenLongRun goldenLongRuns[] = {")
    cases = [
        # Backlogs reached in the first week or two, so most of every
        # simulation's draws are skipped rather than used.
        (100000, 7919, 17, 1.0, 5, 20000, 60, 101, None),
        (3000000, 7919, 29, 1.0, 5, 20000, 60, 5, None),
        (2999999, 7919, 29, 1.0, 50, 20000, 61, 7, 10),
        # Backlogs reached late, near the end of a short horizon, and never.
        (1000000, 104729, 31, 1.0, 1700, 20000, 120, 303, None),
        (2000000, 7919, 19, 1.1, 400, 20000, 520, 606, None),
        (3000000, 7919, 23, 1.0, 3000, 20000, 200, 707, 150),
        # Fractional samples, and a horizon with nothing to reach.
        (1000000, 7919, 13, 0.5, 100, 20000, 400, 404, 150),
        (3000000, 7919, 23, 1.0, 0, 20000, 90, 505, 45),
    ]
    for count, stride, modulus, scale, backlog, iterations, max_periods, seed, horizon in cases:
        samples = long_samples(count, stride, modulus, scale)
        _, outcomes, totals, percentiles, inconclusive, tickets = run_forecast(
            samples, backlog, iterations, max_periods, seed, horizon)
        print("    {%d, %d, %d, %s, %d, %d, %d, %#xULL, %d," % (
            count, stride, modulus, cpp_double(scale), backlog, iterations, max_periods, seed,
            horizon if horizon is not None else -1))
        print("     {%s}, %s, {%s}, %#018xULL," % (
            ", ".join(cpp_double(p) for p in percentiles), "true" if inconclusive else "false",
            ", ".join(str(int(v)) for v in outcomes[:8]), outcome_digest(outcomes)))
        print("     {%s}, %#018xULL}," % (
            ", ".join(str(t) for t in tickets) if tickets is not None else "",
            totals_digest(totals) if totals is not None else 0))
    print("};")
    print()


def cold_start_cases(rand):
    print("// lambda, periods, seed -> Poisson counts (Knuth's method on Generator.random())")
    print("const GoldenColdStart goldenColdStarts[] = {")
    for lam in [0.5, 5.0, 12.25, 30.0, 30.5, 75.0, 100.0]:
        seed = rand.getrandbits(64)
        rng = generator(seed)
        counts = []
        for _ in range(12):
            total = 0
            remaining = lam
            while True:
                chunk = min(remaining, 30.0)
                limit = math.exp(-chunk)
                product = 1.0
                k = 0
                while True:
                    product *= rng.random()
                    if product <= limit:
                        break
                    k += 1
                total += k
                remaining -= chunk
                if not remaining > 0:
                    break
            counts.append(total)
        print("    {%s, 12, %#xULL, {%s}}," % (cpp_double(lam), seed, ", ".join(map(str, counts))))
    print("};")
    print()


def seed_text_cases(rand):
    print("// backlog, samples -> Python's repr of the tuple and its seed")
    print("const GoldenSeedText goldenSeedTexts[] = {")
    for _ in range(12):
        samples = []
        for _ in range(rand.randint(0, 12)):
            samples.append(rand.choice([
                float(rand.randint(0, 20)),
                rand.randint(0, 20) * (1 + rand.choice([-0.999, -0.5, 0.1, 0.333, 7.5])),
                rand.random() * 10 ** rand.randint(-7, 3),
            ]))
        backlog = rand.randint(-5, 500)
        seed, text = derive_seed(samples, backlog)
        print("    {%d, {%s}, \"%s\", %dULL}," % (backlog, ", ".join(cpp_double(s) for s in samples), text, seed))
    print("};")


def main():
    rand = random.Random(TABLE_SEED)
    print("// Generated by tools/numpy_golden.py with numpy %s; do not edit." % np.__version__)
    print()
    generator_cases(rand)
    advance_cases()
    runner_cases(rand)
    long_runner_cases()
    cold_start_cases(rand)
    seed_text_cases(rand)


if __name__ == "__main__":
    main()
