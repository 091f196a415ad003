#pragma once

// Makes an allocation of the current thread fail, as it would when the system
// has no memory left. Linking FailingAllocation.cpp into an executable
// replaces its global operator new and delete; while no FailingAllocation is
// alive they cost one thread-local test. The nothrow forms are left alone:
// they report a failure without throwing, and the model never uses them.

class FailingAllocation {
public:
    // From now on, the `nth` allocation through operator new on this thread
    // (counting from 1) throws std::bad_alloc; the others succeed. Zero or
    // less fails none and only counts.
    explicit FailingAllocation(long nth);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the nth allocation came, and failed.
    bool failed() const;
    // How many allocations were asked for on this thread since the start.
    long allocations() const;
};
