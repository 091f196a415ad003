#!/usr/bin/python3
"""Golden values of the cycle-time summary test, from numpy's linear percentile.

Prints the C++ initialiser used in tests/core/Forecast/FlowMetricsTest.cpp
(CycleTimeSummary.MatchesNumpyLinearPercentiles). Run with the system
python3, which has python3-numpy: /usr/bin/python3 tools/cycle_time_summary_golden.py
"""
import numpy as np

# Cycle times in days, in no order, with repeats, a negative one (imported
# data finished before it started) and awkward fractions.
DAYS = [3.25, 0.5, 12.0, 7.75, 1.0 / 3.0, 2.0, 2.0, 19.5, 4.125, -0.75,
        6.0, 0.041666666666666664, 9.9, 15.2, 3.25, 28.0, 5.5]

values = np.array(DAYS, dtype=np.float64)
ordered = sorted(DAYS)
total = 0.0
for value in ordered:  # ascending, one by one, as the summary adds them
    total += value
print("count", len(DAYS))
print("average", repr(total / len(DAYS)))
for q in (50, 70, 85, 95):
    print("p%d" % q, repr(float(np.percentile(values, q, method="linear"))))
