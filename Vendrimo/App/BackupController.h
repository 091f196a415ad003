#pragma once

#include "Backup/Backup.h"
#include "Kit/FileDocuments.h"
#include "Model/Instant.h"
#include "Model/UserFacingError.h"

#include <QString>

#include <optional>

class ModelContext;
class QDateTime;

// A backup file that could not be written or read, in the user's words.
class BackupFileError : public UserFacingError {
public:
    explicit BackupFileError(QString sentence) : UserFacingError(std::move(sentence)) {}
};

// The backup and restore commands without their windows: the root view asks
// where to write and what to read, and shows what this answers. Each command
// refuses with a UserFacingError whose sentence the view shows.
class BackupController {
public:
    explicit BackupController(ModelContext& context) : m_context(context) {}

    // Takes a backup of everything as it is now, to be written once the user
    // has chosen where. Refuses with BackupError::tooLargeForOneBackup a
    // store whose backup the restore would refuse.
    void takeBackup(Instant now);
    // Writes the backup taken last to `path`; without one, nothing happens.
    void writeBackup(const QString& path) const;
    // Adds the projects of the backup file at `path` to the store; the
    // sentence that says what was added.
    QString restore(const QString& path);

    // "vendrimo-backup-" and the local day of `now`, digits as on any machine.
    static QString backupFileName(const QDateTime& now);
    // The sentence shown after a restore; `skipped` counts the minor problems
    // (Backup::Report::skipped).
    static QString restoreSummary(qint64 projects, qint64 tickets, qint64 forecasts, qint64 skipped);
    // Larger files are refused unread: a backup of many thousands of tickets
    // is a few megabytes, and Back up refuses a store whose backup would be
    // larger.
    static constexpr qint64 maximumBackupBytes = Backup::largestFileBytes;

    // What a restore reads and Back up writes; tests lower them.
    void setRestoreLimits(const Backup::RestoreLimits& limits) { m_limits = limits; }

private:
    ModelContext& m_context;
    Backup::RestoreLimits m_limits;
    std::optional<BackupDocument> m_backup;
};
