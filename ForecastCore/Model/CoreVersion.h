#pragma once

// The schema version the store carries; a file of another version is refused.
namespace Core {
inline constexpr const char* schemaVersion = "1.0.0";
}
