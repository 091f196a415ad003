#pragma once

// The forecast engine: pure computation over weekly throughput, with no
// dependency on the rest of the system.
