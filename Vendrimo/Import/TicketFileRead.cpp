#include "Import/TicketFileRead.h"

#include "Formats/TicketFileText.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Model/ReadControl.h"

#include <QFileInfo>

#include <chrono>
#include <mutex>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The C library keeps what a thread freed in that thread's arena for its next
// allocation; a read of hundreds of megabytes that ends in nothing would
// otherwise leave the process that much larger until it quits.
void giveFreedMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The one read at work at a time, in the whole process.
std::timed_mutex& readInTurn()
{
    static std::timed_mutex turn;
    return turn;
}

// How often a read waiting for its turn looks at its stop.
constexpr std::chrono::milliseconds turnLook(20);

} // namespace

TicketFileRead TicketFileRead::read(const QString& path, const QTimeZone& timeZone, ReadControl& control)
{
    TicketFileRead outcome;
    // A file chosen again right after a stop waits here for the stopped read
    // to end and give its memory back, rather than holding a second file's
    // beside it; a read stopped while it waits never starts.
    std::unique_lock turn(readInTurn(), std::defer_lock);
    while (!turn.try_lock_for(turnLook) && !control.stopped()) {
    }
    if (control.stopped()) {
        outcome.stopped = true;
        return outcome;
    }
    const std::optional<QString> refusal = refusalOf(
        [&] {
            try {
                control.beginStep(0, fileShare);
                DocumentResult<TicketFileDocument> document = TicketFileDocument::read(path, &control);
                if (const auto* error = std::get_if<FileDocumentError>(&document)) {
                    outcome.refusal = description(*error, path);
                    return;
                }
                control.beginStep(fileShare, 1);
                // Moved in, so that the file's bytes go once they are text. A
                // workbook's dates are read in the zone the export writes them in.
                ParsedImport parsed = TicketFileText::rows(std::move(std::get<TicketFileDocument>(document).data),
                                                           QFileInfo(path).fileName(), timeZone, &control);
                // A stop that came as the parse ended is still a stop: the
                // window has stopped waiting for these rows.
                control.throwIfStopped();
                outcome.parsed = std::move(parsed);
            } catch (const ReadStopped&) {
                outcome.stopped = true;
            }
        },
        ResourceError::outOfMemoryReadingFile());
    if (refusal)
        outcome.refusal = refusal;
    giveFreedMemoryBack();
    return outcome;
}
