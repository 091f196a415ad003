#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

class ReadControl;

// The one way the application opens a file whose path a user or the desktop
// controls: a ticket file to import, a backup to restore, a logo, the
// settings file, the file-link key, a linked file, and the store and the
// files kept beside it, which are looked at before SQLite and the lock open
// them. The path is opened without waiting, since a pipe with no writer, a
// device or a socket would hold the thread for good, and whatever was opened
// is refused unless it is a regular file; only then is it read, with the
// ordinary reads of a regular file. A look and the read that follows are of
// the one file opened, so nothing swapped in between is read.
class RegularFile {
public:
    enum class Refusal {
        missing,    // nothing at the path
        notAFile,   // a folder, a device, a pipe or a socket (`kind`)
        unreadable, // the system refused to open or read it (`error`)
        tooLarge,   // more bytes than the reader takes
    };
    // What stands at the path in a file's place, so that a refusal names it.
    enum class Kind { unknown, folder, device, pipe, socket };
    struct Failure {
        Refusal refusal = Refusal::unreadable;
        int error = 0; // the system's errno, for an unreadable file
        Kind kind = Kind::unknown;
        bool operator==(const Failure&) const = default;
    };

    enum class Links {
        followed,
        refused, // a link at the path is unreadable (ELOOP), never followed
    };

    // The file at `path`, opened for reading, or why not.
    static std::variant<RegularFile, Failure> open(const QString& path, Links links = Links::followed);

    // The whole file, when it holds no more than `maxBytes`, read no further
    // than that even when it grows meanwhile. Given a control, the read
    // reports its progress there (in the step the caller began) and throws
    // ReadStopped at the first piece after a stop.
    static std::variant<QByteArray, Failure> read(const QString& path, qint64 maxBytes, ReadControl* control = nullptr,
                                                  Links links = Links::followed);

    // What stands at `path`, looked at without opening it: nothing for a
    // regular file, else the refusal of a missing file, of what stands in a
    // file's place, or of a path the system will not look along. Only an
    // open tells whether a regular file may be read.
    static std::optional<Failure> look(const QString& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // What the opened file was when it was opened.
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    qint64 size() const { return m_size; }
    qint64 modified() const { return m_modified; }     // nanoseconds since 1970
    bool isExecutable() const { return m_executable; } // by anyone

    // Up to `length` bytes from where the last read ended; 0 at the end, -1
    // with errno set on a failure.
    qint64 read(char* into, qint64 length);
    // The rest of the file, as read() of a path does.
    std::variant<QByteArray, Failure> readAll(qint64 maxBytes, ReadControl* control = nullptr);

    // The reason of a refusal as the user reads it, a whole sentence: "It is a
    // pipe, not a file." (or "a folder, a device or a pipe" where what stood
    // there was not kept) or the system's own words.
    static QString reason(const Failure& failure);
    // How a sentence names the file at `path`: “name” in the folder “folder”.
    static QString named(const QString& path);
    // “name” in the folder “folder” could not be read. `reason`
    static QString unreadable(const QString& path, const QString& reason);

private:
    explicit RegularFile(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modified = 0;
    bool m_executable = false;
};
