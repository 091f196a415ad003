#pragma once

#include "Model/FileWrite.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The private folder that carries one message's attachments to the mail
// program: <temporary folder>/vendrimo-<uid>/<area>/<new UUID>/. Every folder
// on that path below the temporary folder is made with mode 0700 and checked
// to be a real folder of this user, never a link another user planted; a new
// folder for each message means a later mail never replaces a file that an
// open draft still attaches.
class MailAttachmentFolder {
public:
    // A new folder for one message under `area` ("VendrimoReports",
    // "VendrimoPacks"), or why it could not be made (a sentence fragment such
    // as "Permission denied").
    static std::variant<MailAttachmentFolder, QString> create(const QString& area);

    const QString& path() const { return m_path; }

    // Where `name` is written: "/" in a name becomes "-", so a name never
    // leaves the folder.
    QString filePath(const QString& name) const;
    // Writes `bytes` there, mode 0600, whole or not at all; none on success,
    // else why it failed.
    std::optional<QString> write(const QString& name, const QByteArray& bytes) const;
    // The same for content written in pieces by `content`.
    std::optional<QString> write(const QString& name, const FileContent& content) const;

private:
    explicit MailAttachmentFolder(QString path) : m_path(std::move(path)) {}
    QString m_path;
};
