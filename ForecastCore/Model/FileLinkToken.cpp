#include "Model/FileLinkToken.h"

#include "Model/FileWrite.h"
#include "Model/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char magic[4] = {'V', 'D', 'F', 'T'};
constexpr quint8 formatVersion = 1;
constexpr int keySize = 32;
constexpr int macSize = 32;
constexpr int headerSize = 4 + 1 + 8 + 8 + 4;
constexpr qsizetype largestFile = qsizetype(1) << 31; // packs hold files of up to 2 GiB

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
};

// The regular file at a token's canonical path. A link there is not followed:
// a canonical path holds none, so one found there was put in the picked
// file's place, and the open of the picked file would not follow it either.
std::optional<Identity> identityAt(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Identity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

void appendBigEndian(QByteArray& out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

quint64 readBigEndian(const QByteArray& in, qsizetype at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<quint8>(in[at + i]);
    return value;
}

QString keyFailure(const QString& cause) { return QStringLiteral("The file could not be linked. ") + cause; }

QString keyUnreadable(const QString& reason)
{
    return keyFailure(RegularFile::unreadable(FileLinkToken::keyPath(), reason));
}

struct StoredKey {
    std::optional<QByteArray> key; // when the file holds one whole
    QString failure;               // why a file that is there holds none; empty when there is no file
};

StoredKey storedKey()
{
    // A key is never read through a link: it would sign with whatever file
    // the link leads to.
    auto read = RegularFile::read(FileLinkToken::keyPath(), keySize, nullptr, RegularFile::Links::refused);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&read)) {
        switch (failure->refusal) {
        case RegularFile::Refusal::missing:
            return {};
        case RegularFile::Refusal::tooLarge:
            break;
        case RegularFile::Refusal::notAFile:
        case RegularFile::Refusal::unreadable:
            return {std::nullopt, RegularFile::reason(*failure)};
        }
    }
    // A damaged key verifies nothing; it is never replaced silently, since
    // every token made under it would be lost with it.
    const QByteArray* key = std::get_if<QByteArray>(&read);
    if (!key || key->size() != keySize)
        return {std::nullopt, QStringLiteral("It is damaged; remove it and link the file again.")};
    return {*key, {}};
}

// Reads the installation's key, making it on first use; throws KeyError when
// it can be neither read nor made.
QByteArray installationKey()
{
    const QString path = FileLinkToken::keyPath();
    for (int attempt = 0; attempt < 2; ++attempt) {
        StoredKey stored = storedKey();
        if (stored.key)
            return *stored.key;
        if (!stored.failure.isEmpty())
            throw FileLinkToken::KeyError(keyUnreadable(stored.failure));
        QByteArray key(keySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1)
            throw FileLinkToken::KeyError(keyFailure(QStringLiteral("The system gave no random bytes for its key.")));
        ::mkdir(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
        // Kept, not replaced: another instance that made the key meanwhile
        // may have signed tokens with it already.
        const auto failure = writeWholeFile(path, key, FileAccess::ownerOnly, ExistingFile::kept);
        if (!failure)
            return key;
        struct stat made {};
        if (::lstat(QFile::encodeName(path).constData(), &made) != 0)
            throw FileLinkToken::KeyError(keyFailure(saveFailure(path, *failure)));
        // Made meanwhile by someone else: read it again.
    }
    throw FileLinkToken::KeyError(keyUnreadable(systemReason(EEXIST) + u'.'));
}

QByteArray mac(const QByteArray& key, const QByteArray& data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out.data(),
         &length);
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(length));
}

} // namespace

namespace FileLinkToken {

QString keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Vendrimo/file-link.key");
}

std::optional<QByteArray> make(const QString& path)
{
    const auto refused = [&path](const RegularFile::Failure& failure) {
        return UnlinkableFile(QStringLiteral("The file could not be linked. ")
                              + RegularFile::unreadable(path, RegularFile::reason(failure)));
    };
    char canonical[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), canonical)) {
        // No file can stand where a part of the path is missing or no
        // folder, or past the longest path the system names.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG)
            return std::nullopt;
        throw refused({RegularFile::Refusal::unreadable, error});
    }
    const QByteArray canonicalPath(canonical);
    // Opened as an open of the link will open it, so that what cannot be
    // opened then is refused now, with the same reason.
    auto opened = RegularFile::open(QFile::decodeName(canonicalPath), RegularFile::Links::refused);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&opened)) {
        // A folder is linked by its path, as a reference that a pack lists
        // and does not carry; an open of it names it as a folder.
        if (failure->refusal == RegularFile::Refusal::missing || failure->kind == RegularFile::Kind::folder)
            return std::nullopt;
        throw refused(*failure);
    }
    const RegularFile& file = std::get<RegularFile>(opened);
    const QByteArray key = installationKey();
    QByteArray token(magic, 4);
    token.append(static_cast<char>(formatVersion));
    appendBigEndian(token, file.device(), 8);
    appendBigEndian(token, file.inode(), 8);
    appendBigEndian(token, static_cast<quint64>(canonicalPath.size()), 4);
    token.append(canonicalPath);
    token.append(mac(key, token));
    return token;
}

namespace {

struct Parsed {
    QByteArray path;
    Identity identity;
};

std::optional<Parsed> verified(const QByteArray& token)
{
    if (token.size() < headerSize + macSize || !token.startsWith(QByteArray(magic, 4))
        || static_cast<quint8>(token[4]) != formatVersion)
        return std::nullopt;
    const quint64 pathLength = readBigEndian(token, 21, 4);
    if (pathLength == 0 || static_cast<quint64>(token.size()) != headerSize + pathLength + macSize)
        return std::nullopt;
    // Only read: without a key no token verifies, so none is made here.
    const auto key = storedKey().key;
    if (!key)
        return std::nullopt;
    const QByteArray signedPart = token.left(token.size() - macSize);
    const QByteArray expected = mac(*key, signedPart);
    if (CRYPTO_memcmp(expected.constData(), token.constData() + signedPart.size(), macSize) != 0)
        return std::nullopt;
    return Parsed{token.mid(headerSize, static_cast<qsizetype>(pathLength)),
                  Identity{readBigEndian(token, 5, 8), readBigEndian(token, 13, 8)}};
}

} // namespace

std::optional<QString> resolve(const QByteArray& token)
{
    const auto parsed = verified(token);
    if (!parsed)
        return std::nullopt;
    const auto now = identityAt(parsed->path);
    if (!now || now->device != parsed->identity.device || now->inode != parsed->identity.inode)
        return std::nullopt;
    return QFile::decodeName(parsed->path);
}

} // namespace FileLinkToken

bool LinkedFile::exists() const { return QFileInfo::exists(m_path); }

namespace {

// Why a path that holds no picked file is not opened: what stands there when
// it is no regular file, looked at, never opened, since the path may come
// from another computer.
LinkedFile::Refusal notPicked(const QString& path)
{
    auto failure = RegularFile::look(path);
    if (failure && failure->refusal == RegularFile::Refusal::missing)
        failure.reset();
    return {failure};
}

// The picked file opened for reading, when it is still that regular file.
// The identity is checked again on the opened file, so a file swapped in
// after the token was verified is not read.
std::variant<RegularFile, LinkedFile::Refusal> openPicked(const QString& path, const QByteArray& token)
{
    const auto parsed = FileLinkToken::resolve(token);
    if (!parsed || *parsed != path)
        return notPicked(path);
    const Identity picked{readBigEndian(token, 5, 8), readBigEndian(token, 13, 8)};
    auto opened = RegularFile::open(path, RegularFile::Links::refused);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&opened)) {
        // A link put in the file's place since it was looked at.
        if (failure->refusal == RegularFile::Refusal::missing
            || (failure->refusal == RegularFile::Refusal::unreadable && failure->error == ELOOP))
            return LinkedFile::Refusal{};
        return LinkedFile::Refusal{*failure};
    }
    auto& file = std::get<RegularFile>(opened);
    if (file.device() != picked.device || file.inode() != picked.inode)
        return LinkedFile::Refusal{};
    return std::move(file);
}

LinkedFile::Look lookAt(const RegularFile& file) { return {file.device(), file.inode(), file.size(), file.modified()}; }

} // namespace

std::variant<RegularFile, LinkedFile::Refusal> LinkedFile::open() const
{
    if (!m_token)
        return notPicked(m_path);
    return openPicked(m_path, *m_token);
}

std::optional<QByteArray> LinkedFile::read() const
{
    auto opened = open();
    auto* file = std::get_if<RegularFile>(&opened);
    if (!file)
        return std::nullopt;
    auto bytes = file->readAll(largestFile);
    if (auto* read = std::get_if<QByteArray>(&bytes))
        return std::move(*read);
    return std::nullopt;
}

std::optional<LinkedFile::Look> LinkedFile::look() const
{
    const auto opened = open();
    const auto* file = std::get_if<RegularFile>(&opened);
    if (!file)
        return std::nullopt;
    return lookAt(*file);
}

LinkedFile::ChunkedRead LinkedFile::readChunks(const Look& seen, const std::function<bool(QByteArrayView)>& chunk) const
{
    if (!m_token)
        return ChunkedRead::refused;
    auto opened = open();
    auto* file = std::get_if<RegularFile>(&opened);
    if (!file || lookAt(*file) != seen)
        return ChunkedRead::changed; // gone, replaced or no longer readable since the look
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = file->read(buffer.data(), buffer.size());
        if (n < 0)
            return ChunkedRead::refused;
        if (n == 0)
            break;
        total += n;
        if (total > seen.size) // grew while being read
            return ChunkedRead::changed;
        if (!chunk(QByteArrayView(buffer.constData(), n)))
            return ChunkedRead::refused;
    }
    return total == seen.size ? ChunkedRead::done : ChunkedRead::changed;
}
