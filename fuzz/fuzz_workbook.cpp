// Untrusted workbook bytes through the zip reader, the first-sheet reader and
// the conversion to CSV text: any outcome but a result or a user-facing
// refusal is a fault.

#include "Formats/TicketXLSX.h"
#include "Formats/ZipReader.h"
#include "Model/ReadBudget.h"
#include "Model/UserFacingError.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        // Every entry, not only the four parts a workbook read needs, that
        // fits the budget a reader weighs it against first.
        for (const ZipReader::Entry& entry : ZipReader::entries(bytes)) {
            if (entry.loadCost() > ReadBudget::forFile(bytes.size()))
                continue;
            try {
                entry.load();
            } catch (const UserFacingError&) {
            }
        }
    } catch (const UserFacingError&) {
    }
    try {
        TicketXLSX::csv(bytes);
    } catch (const UserFacingError&) {
    }
    return 0;
}
