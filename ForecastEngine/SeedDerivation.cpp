/*
 * Writes the backlog and samples as one text, hashes it with SHA-256 and keeps the leading 32 bits
 * as the seed.
 */
#include "SeedDerivation.h"

#include <array>
#include <openssl/evp.h>
#include <stdexcept>

#include "NumberText.h"

std::string seedText(int64_t backlog, std::span<const double> samples)
{
    std::string tuple = "(" + NumberText::integer(backlog) + ", (";
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0)
            tuple += ", ";
        tuple += NumberText::pythonRepr(samples[i]);
    }
    // An empty span leaves "()" here; only a lone sample takes the extra comma.
    if (samples.size() == 1)
        tuple += ",";
    return tuple + "))";
}

uint64_t deriveSeed(std::span<const double> samples, int64_t backlog)
{
    const std::string text = seedText(backlog, samples);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &digestLength, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    // Bytes 01 02 03 04 give 0x01020304, so the seed stays below 2^32.
    return (uint64_t(digest[0]) << 24) | (uint64_t(digest[1]) << 16) | (uint64_t(digest[2]) << 8) | digest[3];
}
