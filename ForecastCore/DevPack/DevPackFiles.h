#pragma once

#include "Model/FileLinkToken.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

class Project;
class QIODevice;

// The files linked to a pack's tickets, looked at but not yet read: which go
// into the pack's zip (one folder per ticket, named by its reference code) and
// which were left out. Every list names a file as it stands, or would have
// stood, in the archive: "WEB-4/spec.pdf".
//
// The archive is written later, straight from the files into its output, so
// a pack of gigabytes never sits in memory; its length is known before.
class DevPackFiles {
public:
    const QStringList& included() const { return m_included; } // in archive order
    // Gone, unreadable, not the file the user picked (or never signed here),
    // not a regular file, or beyond what one zip can hold.
    const QStringList& missing() const { return m_missing; }
    const QStringList& folders() const { return m_folders; } // folders are never archived
    qint64 totalBytes() const { return m_totalBytes; }       // of the included files' contents

    // Whether there is an archive at all: at least one file could be read.
    bool hasZip() const { return !m_members.empty(); }
    // The archive's length in bytes; 0 without one.
    qint64 zipSize() const;
    // Writes the archive into `out`, which must allow seeking back; each file
    // is read once, in pieces. None when it was written, else the sentence to
    // show: a file that changed since it was looked at is named, and so is
    // the reason a write failed.
    std::optional<QString> writeZip(QIODevice& out) const;

    static QString changedFile(const QString& path);
    static QString unreadableFile(const QString& path);

private:
    friend DevPackFiles devPackFiles(const Project& project, const std::vector<QUuid>& ticketIDs);

    struct Member {
        QString name;
        LinkedFile file;
        LinkedFile::Look look;
    };

    QStringList m_included;
    QStringList m_missing;
    QStringList m_folders;
    qint64 m_totalBytes = 0;
    qint64 m_zipSize = 0;
    std::vector<Member> m_members;
};

// Looks at the files linked to the project's tickets among `ticketIDs` (by
// ticket number; order, repeats and other projects' ids have no effect).
// Within a ticket the names are made safe and unique ignoring case ("spec 2.PDF"
// after "Spec.pdf"); a left-out file still claims its name. Nothing is read.
DevPackFiles devPackFiles(const Project& project, const std::vector<QUuid>& ticketIDs);
