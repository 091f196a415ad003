#pragma once

// Makes an allocation of the current thread fail, as it would when the system
// has no memory left. Linking FailingAllocation.cpp into an executable
// replaces its global operator new and delete, and malloc, calloc and realloc
// (which hand on to the C library's own); while no FailingAllocation is alive
// they cost one thread-local test. The nothrow forms of operator new are left
// alone: they report a failure without throwing, and the model never uses them.

class FailingAllocation {
public:
    enum class Counting {
        // Only operator new, which throws std::bad_alloc.
        operatorNew,
        // Also malloc, calloc and realloc, which return null: Qt's containers and
        // SQLite allocate so, and a container that does not check finds out here.
        // operator new allocates through malloc, so each allocation counts once.
        everyAllocation,
    };

    // From now on, the `nth` allocation counted on this thread (counting from
    // 1) fails; the others succeed. Zero or less fails none and only counts.
    explicit FailingAllocation(long nth, Counting counting = Counting::operatorNew);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the nth allocation came, and failed.
    bool failed() const;
    // How many allocations were counted on this thread since the start.
    long allocations() const;
};
