#pragma once

// Whether this build runs under AddressSanitizer, whose allocator and shadow
// memory change what a test of the heap or of resident memory can see, and
// whose runtime must load before any library preloaded into a program.
constexpr bool addressSanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}
