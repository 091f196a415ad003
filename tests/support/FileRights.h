#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// This thread without the rights that let root pass over a file's mode, for
// as long as this lives: a file or folder a user may not read or write is
// then refused to the test as it is to that user, also where the tests run
// as root. Only the effective rights go; they come back at the end.
class WithoutFileRights {
public:
    WithoutFileRights()
    {
        if (::syscall(SYS_capget, &m_header, m_old) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_old[0], m_old[1]};
        for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[right / 32].effective &= ~(std::uint32_t(1) << (right % 32));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
        EXPECT_TRUE(m_reduced);
    }
    ~WithoutFileRights()
    {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_old);
    }
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_old[2]{};
    bool m_reduced = false;
};

// Gives `path` the mode `mode` for as long as this lives, then back its own.
class ModeFor {
public:
    ModeFor(const QString& path, mode_t mode) : m_path(QFile::encodeName(path))
    {
        struct stat status {};
        EXPECT_EQ(::stat(m_path.constData(), &status), 0);
        m_old = status.st_mode & 07777;
        EXPECT_EQ(::chmod(m_path.constData(), mode), 0);
    }
    ~ModeFor() { ::chmod(m_path.constData(), m_old); }
    ModeFor(const ModeFor&) = delete;
    ModeFor& operator=(const ModeFor&) = delete;

private:
    QByteArray m_path;
    mode_t m_old = 0;
};
