#pragma once

#include "Model/RegularFile.h"
#include "Model/UserFacingError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The proof that the user picked a file: made when a file is linked to a ticket,
// checked before the file is read for a development pack. It names the file by
// canonical path, device and inode, and is signed with HMAC-SHA256 under a key
// of this installation (the file "file-link.key" beside the store, mode 0600;
// never in the store or a backup). A token that does not verify, or whose path
// now holds another file, grants nothing.
//
// Byte format, version 1 (a backup carries the token byte for byte):
//   "VDFT"                     4 bytes
//   version = 1                1 byte
//   device                     8 bytes, unsigned, big-endian
//   inode                      8 bytes, unsigned, big-endian
//   path length n              4 bytes, unsigned, big-endian
//   canonical path             n bytes, the file system's own bytes
//   HMAC-SHA256 of all above  32 bytes
namespace FileLinkToken {

// The key file of this installation, beside the store.
QString keyPath();

// A token for the regular file at `path`, or nothing when nothing or a folder
// is there (the link keeps its path alone). Throws UnlinkableFile for a
// device, a pipe or a socket, or a file the system will not open: no token
// could be made, and the link would only be refused at every open. Throws
// KeyError when the key cannot be read or made: a token without it would
// never verify.
std::optional<QByteArray> make(const QString& path);

// Why the key of this installation could not be read or made: its file, its
// folder and the system's reason.
class KeyError : public UserFacingError {
public:
    explicit KeyError(QString sentence) : UserFacingError(std::move(sentence)) {}
};

// Why the file picked could not be linked: the file named, and what stands
// there or the system's reason, in the words an open of the link would use.
class UnlinkableFile : public UserFacingError {
public:
    explicit UnlinkableFile(QString sentence) : UserFacingError(std::move(sentence)) {}
};

// The canonical path the token names, when its signature verifies and that path
// still holds the same regular file (device and inode).
std::optional<QString> resolve(const QByteArray& token);

} // namespace FileLinkToken

// What the body of TicketFileLink::withAccess receives: where the link leads, and
// whether the file there may be read.
class LinkedFile {
public:
    LinkedFile(QString path, std::optional<QByteArray> token) : m_path(std::move(path)), m_token(std::move(token)) {}

    // The token's path when it verified, otherwise the stored path.
    const QString& path() const { return m_path; }
    // True when a file or folder exists at path().
    bool exists() const;
    // True when the token verified: the file at path() is the one the user picked.
    bool isGranted() const { return m_token.has_value(); }
    // Why open() gave no file. `failure` is what stands at path() in a file's
    // place, or the system's reason it would not open the file there; none
    // when a regular file or nothing stands there that is not the one picked
    // on this computer (linked elsewhere, moved or replaced since).
    struct Refusal {
        std::optional<RegularFile::Failure> failure;
    };
    // The file opened for reading: only a granted regular file, and only if
    // it is still that file when opened. A pipe or a device in its place is
    // never waited for, and a path that was not granted is only looked at,
    // never opened.
    std::variant<RegularFile, Refusal> open() const;
    // The whole of what open() opens, of at most 2 GiB.
    std::optional<QByteArray> read() const;

    // What a look at a granted regular file found, without reading it.
    struct Look {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds since 1970
        bool operator==(const Look&) const = default;
    };
    // Only for a granted regular file that is still the picked one; a FIFO or a
    // device is never opened for reading, so a look cannot hang.
    std::optional<Look> look() const;

    enum class ChunkedRead { done, changed, refused };
    // Hands the file's bytes to `chunk` in pieces of at most 1 MiB, in one
    // pass, and only while the file is still what `seen` found: another file,
    // size or modification time, or more or fewer bytes than `seen.size`, ends
    // it with `changed`. `chunk` returns false to stop (`refused`), as does a
    // read error. A file that can no longer be opened as the picked one has
    // changed too.
    ChunkedRead readChunks(const Look& seen, const std::function<bool(QByteArrayView)>& chunk) const;

private:
    QString m_path;
    std::optional<QByteArray> m_token; // set only when it verified for m_path
};
