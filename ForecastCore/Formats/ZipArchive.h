#pragma once

#include "Model/UserFacingError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Writes zip archives whose entries are stored uncompressed: the container of
// our workbooks and of the linked-files archive of a development pack. The
// archive is assembled in memory; saving it is the caller's business.
namespace ZipArchive {

struct Entry {
    QString name; // "/" separates folders; the caller keeps names unique
    QByteArray data;
};

// Raised when the entries do not fit the classic zip format, which has no room
// for more than 65,535 entries, an entry or offset of 4 GiB or more, or a name
// longer than 65,535 bytes.
class TooLarge : public UserFacingError {
public:
    TooLarge();
};

// The archive of the entries in the given order, with fixed times so that the
// same entries always give the same bytes. Throws TooLarge beyond the format's
// limits.
QByteArray stored(const QList<Entry>& entries);

// The CRC-32 of zip, IEEE 802.3 and ISO-HDLC; 0 for empty data. Data that
// comes in pieces continues from the CRC of the pieces before it:
// crc32(b, crc32(a)) == crc32(a + b).
quint32 crc32(QByteArrayView data, quint32 before = 0);

} // namespace ZipArchive
