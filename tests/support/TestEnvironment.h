/*
 * Creates a temporary directory tree, redirects the process environment into it, and deletes it on
 * destruction. The variables stay set afterwards, so the object must outlive all code that uses
 * those folders.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Points the data, config and temporary folders at a fresh private directory
// before Qt reads them, so a test can never touch the user's own files.
class ScratchHome {
public:
    ScratchHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vendrimo-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so `pattern` holds the real path only after
        // this call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        for (const char* sub : {"data", "config", "tmp", "cache"})
            std::filesystem::create_directories(m_root / sub);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        setenv("TMPDIR", (m_root / "tmp").c_str(), 1);
        setenv("HOME", m_root.c_str(), 1);
        const auto runtime = m_root / "runtime";
        std::filesystem::create_directories(runtime);
        // Mode 0700, since the XDG specification requires a runtime directory that only its owner
        // can access.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~ScratchHome()
    {
        // The error_code overload reports failures without throwing, which would terminate the
        // program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};
