#include "Import/TicketFileRead.h"

#include "Formats/TicketFileText.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Model/ReadControl.h"

#include <QFileInfo>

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

} // namespace

TicketFileRead TicketFileRead::read(const QString& path, const QTimeZone& timeZone, ReadControl& control)
{
    TicketFileRead outcome;
    const std::optional<QString> refusal = refusalOf(
        [&] {
            try {
                control.beginStep(0, fileShare);
                DocumentResult<TicketFileDocument> document = TicketFileDocument::read(path, &control);
                if (const auto* error = std::get_if<FileDocumentError>(&document)) {
                    outcome.refusal = description(*error);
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
