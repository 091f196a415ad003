/*
 * Carries out backup and restore between the model context and a file, and words the outcome for
 * the user. Taking a backup and writing it are separate steps joined by m_backup, so the content
 * is fixed before a path is known. File errors become BackupFileError on both paths.
 */
#include "App/BackupController.h"

#include "Model/IntegerText.h"

#include <QDateTime>

void BackupController::takeBackup(Instant now)
{
    // If makeBackup throws, the assignment never happens and an earlier backup stays in place.
    m_backup = BackupDocument{Backup::makeBackup(m_context, now, m_limits)};
}

void BackupController::writeBackup(const QString& path) const
{
    if (!m_backup)
        return;
    // A filled result means failure. The backup is kept either way, so another path can be tried.
    if (const SaveResult failure = m_backup->write(path))
        throw BackupFileError(*failure);
}

QString BackupController::restore(const QString& path)
{
    const DocumentResult<BackupDocument> document = BackupDocument::read(path, m_limits.largestFile);
    if (const auto* error = std::get_if<FileDocumentError>(&document)) {
        throw BackupFileError(*error == FileDocumentError::tooLarge ? QStringLiteral(
                                  "This file is larger than 512 MB, more than a Vendrimo backup can be.")
                                                                    : description(*error, path));
    }
    const Backup::Report report = Backup::restoreBackup(m_context, std::get<BackupDocument>(document).data);
    return restoreSummary(report.projects, report.tickets, report.forecasts, report.skipped);
}

QString BackupController::backupFileName(const QDateTime& now)
{
    const QDate day = now.toLocalTime().date();
    // Zero padding keeps the width fixed: 7 March 2024 ends in 2024-03-07.
    return QStringLiteral("vendrimo-backup-%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString BackupController::restoreSummary(qint64 projects, qint64 tickets, qint64 forecasts, qint64 skipped)
{
    QString summary = QStringLiteral("Added %1 project(s) with %2 tickets and %3 saved forecasts. Nothing existing "
                                     "was changed.")
                          .arg(plainIntegerText(projects), plainIntegerText(tickets), plainIntegerText(forecasts));
    if (skipped > 0)
        summary += QStringLiteral(" %1 minor problem(s) were skipped.").arg(plainIntegerText(skipped));
    return summary;
}
