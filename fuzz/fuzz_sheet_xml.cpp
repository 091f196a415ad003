// Untrusted sheet and shared-strings XML, straight into the parsers, so that
// mutations need not keep a zip archive intact to reach them.

#include "Formats/XLSXReader.h"
#include "Model/UserFacingError.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList strings{QStringLiteral("zero"), QStringLiteral("one")};
    try {
        strings += XLSXReader::sharedStrings(bytes);
    } catch (const UserFacingError&) {
    }
    try {
        XLSXReader::sheetRows(bytes, strings);
    } catch (const UserFacingError&) {
    }
    return 0;
}
