#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

// A character device where a file belongs, made where nothing stands yet in
// the test's own folder: the zero device, whose bytes never end, so a read
// that does not stop at once never ends either. A test hands code this rather
// than a path in /dev: whatever the code does, it then writes only to the
// zero device, which keeps nothing, or replaces this node, and never another
// entry of /dev. Making a device takes root's right to, as the suite has
// where it runs.
class DeviceInPlace {
public:
    explicit DeviceInPlace(QString path) : m_path(std::move(path))
    {
        // Never in place of something already there: that is not the test's to remove.
        m_made = ::mknod(QFile::encodeName(m_path).constData(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
    }
    DeviceInPlace(const DeviceInPlace&) = delete;
    DeviceInPlace& operator=(const DeviceInPlace&) = delete;
    ~DeviceInPlace()
    {
        if (m_made)
            ::unlink(QFile::encodeName(m_path).constData());
    }

    const QString& path() const { return m_path; }
    bool made() const { return m_made; }
    // Still the device, not replaced by a file.
    bool isStillADevice() const
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(m_path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
    }

private:
    QString m_path;
    bool m_made = false;
};
