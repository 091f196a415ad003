#pragma once

#include <cstdint>
#include <span>
#include <string>

// The default seed of a forecast, derived from its own inputs so that the
// same backlog and samples give the same simulation on any machine and at any
// later time. The samples are the ones the simulation draws from, after any
// what-if scaling, so a different what-if gives a different seed.

// The canonical text of the inputs: Python's repr of the tuple
// (backlog, (samples...)), as in "(42, (5.0, 3.0))" and "(42, (5.0,))".
std::string seedText(int64_t backlog, std::span<const double> samples);

// The first four bytes of the SHA-256 of the seed text, read big-endian.
uint64_t deriveSeed(std::span<const double> samples, int64_t backlog);
