/*
 * Turns the files linked to chosen tickets into a zip in two steps. devPackFiles gives each link
 * an archive name, looks at its file and lists the name as folder, missing or included, while a
 * layout adds up the archive's length. writeZip later streams the included members in that same
 * order, from the names and looks kept then, so the announced length and the written entries rest
 * on the same data.
 */
#include "DevPack/DevPackFiles.h"

#include "DevPack/SafeFileName.h"
#include "Formats/ZipStream.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <algorithm>

namespace {

// "notes 2.txt" from "notes.txt": the counter goes between stem and extension.
QString numbered(const QString& base, int counter)
{
    const qsizetype dot = base.lastIndexOf(u'.');
    // A dot at the very start or end begins no extension: ".env" becomes ".env 2", while
    // "a.tar.gz" becomes "a.tar 2.gz".
    const bool hasExtension = dot > 0 && dot < base.size() - 1;
    const QString stem = hasExtension ? base.left(dot) : base;
    const QString suffix = hasExtension ? base.mid(dot) : QString();
    return stem + u' ' + QString::number(counter) + suffix;
}

QString uniqueName(const QString& base, QSet<QString>& used)
{
    QString candidate = base;
    // Each candidate is built from the base again, so a third "a.txt" becomes "a 3.txt" and not "a
    // 2 3.txt". The set holds lowercased names, which is why every lookup and insert lowercases
    // too.
    for (int counter = 2; used.contains(Text::lowercased(candidate)); ++counter)
        candidate = numbered(base, counter);
    used.insert(Text::lowercased(candidate));
    return candidate;
}

} // namespace

qint64 DevPackFiles::zipSize() const { return hasZip() ? m_zipSize : 0; }

QString DevPackFiles::changedFile(const QString& path)
{
    return QStringLiteral("The file \u201C%1\u201D changed while the pack was being built. Build the pack again.")
        .arg(path);
}

QString DevPackFiles::unreadableFile(const QString& path)
{
    return QStringLiteral("The file \u201C%1\u201D could not be read for the pack.").arg(path);
}

std::optional<QString> DevPackFiles::writeZip(QIODevice& out) const
{
    ZipStream zip(out);
    const auto writeFailure = [&out] { return QStringLiteral("The zip could not be written: ") + out.errorString(); };
    for (const Member& member : m_members) {
        if (!zip.beginEntry(member.name, member.look.size))
            return writeFailure();
        // Remembers whether the zip refused a chunk, which also ends the read early. It is tested
        // before the read result, so that a failing output is reported as such and not blamed on
        // the file.
        bool written = true;
        const auto read = member.file.readChunks(member.look, [&](QByteArrayView chunk) {
            written = zip.append(chunk);
            return written;
        });
        if (!written)
            return writeFailure();
        if (read == LinkedFile::ChunkedRead::changed)
            return changedFile(member.file.path());
        if (read == LinkedFile::ChunkedRead::refused)
            return unreadableFile(member.file.path());
        if (!zip.endEntry())
            return writeFailure();
    }
    if (!zip.finish())
        return writeFailure();
    return std::nullopt;
}

DevPackFiles devPackFiles(const Project& project, const std::vector<QUuid>& ticketIDs)
{
    const QSet<QUuid> wanted(ticketIDs.begin(), ticketIDs.end());
    std::vector<const Ticket*> tickets;
    for (const Ticket* ticket : project.tickets())
        if (wanted.contains(ticket->id()))
            tickets.push_back(ticket);
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });

    DevPackFiles files;
    ZipStream::Layout layout;
    for (const Ticket* ticket : tickets) {
        // A key restored from elsewhere may hold "/" or "..": the folder stays one folder.
        const QString folder = safeFileName(ticket->referenceCode()) + u'/';
        // Names have to differ only within one ticket's folder, so the set starts empty for each
        // ticket.
        QSet<QString> used;
        std::vector<const TicketFileLink*> links(ticket->fileLinks().begin(), ticket->fileLinks().end());
        std::stable_sort(links.begin(), links.end(),
                         [](const TicketFileLink* a, const TicketFileLink* b) { return a->addedAt() < b->addedAt(); });
        for (const TicketFileLink* link : links) {
            const QString name = link->name().isEmpty() ? QFileInfo(link->path()).fileName() : link->name();
            const QString member = folder + uniqueName(safeFileName(name), used);
            link->withAccess([&](const LinkedFile& file) {
                const QFileInfo info(file.path());
                if (info.isDir()) {
                    files.m_folders.append(member);
                    return;
                }
                const auto look = file.look();
                // The order matters: only a file that could be looked at reaches the layout, and
                // only one the layout accepts becomes a member. Otherwise zipSize could count an
                // entry that writeZip never writes.
                if (!look || !layout.add(member.toUtf8(), look->size)) {
                    files.m_missing.append(member);
                    return;
                }
                files.m_included.append(member);
                files.m_totalBytes += look->size;
                files.m_members.push_back({member, file, *look});
            });
        }
    }
    files.m_zipSize = layout.archiveSize();
    return files;
}
