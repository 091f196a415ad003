#include "Model/RegularFile.h"

#include "Model/FileLinkToken.h"
#include "Model/FileWrite.h"
#include "Model/ModelContext.h"
#include "Model/Persistence.h"
#include "Model/ReadControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <variant>

#include "DeviceInPlace.h"
#include "FifoInPlace.h"

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// A socket bound at `path`, as a program that listens there leaves one.
class SocketInPlace {
public:
    explicit SocketInPlace(const QString& path)
        : m_path(path), m_descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_descriptor >= 0 && size_t(name.size()) < sizeof address.sun_path) {
            std::copy(name.begin(), name.end(), address.sun_path);
            m_bound = ::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
    }
    ~SocketInPlace()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    bool bound() const { return m_bound; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor;
    bool m_bound = false;
};

std::optional<RegularFile::Refusal> refusalOf(const std::variant<QByteArray, RegularFile::Failure>& read)
{
    if (const auto* failure = std::get_if<RegularFile::Failure>(&read))
        return failure->refusal;
    return std::nullopt;
}

} // namespace

// Whatever stands at a path, a read ends at once: a regular file is read, and
// a folder, a pipe with no writer, a device whose bytes never end and a
// socket are refused unread, through a link too, and named as what they are;
// a link is refused where links are. A look tells the same without opening.
TEST(RegularFile, OnlyARegularFileIsReadAndNothingElseIsWaitedFor)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath("notes.txt"), "notes");
    const FifoInPlace fifo(dir.filePath("pipe"));
    ASSERT_TRUE(fifo.made());
    const QString fifoLink = dir.filePath("pipe link");
    ASSERT_TRUE(QFile::link(fifo.path(), fifoLink));
    const QString fileLink = dir.filePath("notes link");
    ASSERT_TRUE(QFile::link(file, fileLink));
    const SocketInPlace socket(dir.filePath("socket"));
    ASSERT_TRUE(socket.bound());
    const DeviceInPlace device(dir.filePath("zero"));
    ASSERT_TRUE(device.made());

    struct Case {
        QString path;
        RegularFile::Links links;
        std::optional<RegularFile::Refusal> refusal;
        int error = 0;
        RegularFile::Kind kind = RegularFile::Kind::unknown;
    };
    using R = RegularFile::Refusal;
    using K = RegularFile::Kind;
    const auto followed = RegularFile::Links::followed;
    const auto refused = RegularFile::Links::refused;
    for (const Case& c : {
             Case{file, followed, std::nullopt},
             Case{fileLink, followed, std::nullopt},
             Case{fileLink, refused, R::unreadable, ELOOP},
             Case{dir.filePath("missing.txt"), followed, R::missing, ENOENT},
             Case{dir.path(), followed, R::notAFile, 0, K::folder},
             Case{fifo.path(), followed, R::notAFile, 0, K::pipe},
             Case{fifo.path(), refused, R::notAFile, 0, K::pipe},
             Case{fifoLink, followed, R::notAFile, 0, K::pipe},
             Case{device.path(), followed, R::notAFile, 0, K::device},
             Case{socket.path(), followed, R::notAFile, 0, K::socket},
         }) {
        SCOPED_TRACE(c.path.toStdString() + (c.links == refused ? " (links refused)" : ""));
        const auto read = RegularFile::read(c.path, 1024, nullptr, c.links);
        EXPECT_EQ(refusalOf(read), c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(std::get<QByteArray>(read), "notes");
        } else {
            EXPECT_EQ(std::get<RegularFile::Failure>(read).error, c.error);
            EXPECT_EQ(std::get<RegularFile::Failure>(read).kind, c.kind);
        }
        if (c.links == followed) {
            const auto looked = RegularFile::look(c.path);
            EXPECT_EQ(looked.has_value(), c.refusal.has_value());
            if (looked && c.refusal) {
                EXPECT_EQ(*looked, std::get<RegularFile::Failure>(read));
            }
        }
    }
    EXPECT_FALSE(fifo.waited()) << "a read waited on the pipe";
    EXPECT_TRUE(device.isStillADevice());
    const auto notAFile = [&](const char* name, RegularFile::Kind kind) {
        return RegularFile::unreadable(dir.filePath(name), RegularFile::reason({R::notAFile, 0, kind}));
    };
    const auto sentence = [&](const char* name, const char* what) {
        return QString::fromUtf8("\u201C%1\u201D in the folder \u201C%2\u201D could not be read. It is %3, not a file.")
            .arg(QLatin1String(name), QDir::toNativeSeparators(dir.path()), QLatin1String(what));
    };
    EXPECT_EQ(notAFile("pipe", K::pipe), sentence("pipe", "a pipe"));
    EXPECT_EQ(notAFile("zero", K::device), sentence("zero", "a device"));
    EXPECT_EQ(notAFile("sub", K::folder), sentence("sub", "a folder"));
    EXPECT_EQ(notAFile("socket", K::socket), sentence("socket", "a socket"));
    // Where what stood there was not kept.
    EXPECT_EQ(notAFile("pipe", K::unknown), sentence("pipe", "a folder, a device or a pipe"));
    EXPECT_EQ(RegularFile::reason({R::unreadable, EACCES}), systemReason(EACCES) + u'.');
}

// The bound is kept whatever the file does: one of exactly the bound reads
// whole, one past it is refused, and so is one that grows past it while it is
// read, rather than taken for the part read.
TEST(RegularFile, AReadStopsAtItsBoundEvenWhenTheFileGrows)
{
    QTemporaryDir dir;
    constexpr qint64 bound = 3 * 1024 * 1024;
    const QByteArray whole(bound, 'x');
    const QString path = writeFile(dir.filePath("growing.csv"), whole);
    EXPECT_EQ(RegularFile::read(path, bound), (std::variant<QByteArray, RegularFile::Failure>(whole)));
    EXPECT_EQ(refusalOf(RegularFile::read(path, bound - 1)), RegularFile::Refusal::tooLarge);

    // Grows by a mebibyte as the read begins, after its size was taken.
    ReadControl control;
    bool grown = false;
    control.setWatcher([&](double) {
        if (!grown) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(1024 * 1024, 'y'));
            grown = true;
        }
    });
    auto opened = RegularFile::open(path);
    ASSERT_TRUE(std::holds_alternative<RegularFile>(opened));
    RegularFile& file = std::get<RegularFile>(opened);
    EXPECT_EQ(file.size(), bound);
    const auto read = file.readAll(bound + 10, &control);
    EXPECT_TRUE(grown);
    EXPECT_EQ(refusalOf(read), RegularFile::Refusal::tooLarge);
}

// The store, the files SQLite keeps beside it and the key that signs linked
// files are opened by their paths in the data folder: a pipe in the place of
// any is named at once, never waited on.
TEST(RegularFile, APipeInTheDataFoldersPlacesIsNamed)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("Vendrimo.store");
    const QString picked = writeFile(dir.filePath("brief.txt"), "brief");
    const auto storeRefusal = [&] {
        try {
            ModelContext context(Persistence::entityTypes(), store);
        } catch (const StoreError& error) {
            return error.sentence();
        }
        return QString();
    };
    const auto storeSentence = [](const QString& path) {
        return QStringLiteral("The database file could not be opened (%1 is not a file).")
            .arg(QDir::toNativeSeparators(path));
    };
    const auto keyRefusal = [&] {
        try {
            FileLinkToken::make(picked);
        } catch (const FileLinkToken::KeyError& error) {
            return error.sentence();
        }
        return QString();
    };
    struct Case {
        QString path;
        std::function<QString()> refusal;
        QString sentence;
    };
    const QString key = FileLinkToken::keyPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(key).absolutePath()));
    QFile::remove(key);
    for (const Case& c : {
             Case{store, storeRefusal, storeSentence(store)},
             Case{store + "-wal", storeRefusal, storeSentence(store + "-wal")},
             Case{store + "-shm", storeRefusal, storeSentence(store + "-shm")},
             Case{store + "-journal", storeRefusal, storeSentence(store + "-journal")},
             Case{key, keyRefusal,
                  QStringLiteral("The file could not be linked. ")
                      + RegularFile::unreadable(key, QStringLiteral("It is a pipe, not a file."))},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        {
            const FifoInPlace fifo(c.path);
            ASSERT_TRUE(fifo.made());
            EXPECT_EQ(c.refusal(), c.sentence);
            EXPECT_FALSE(fifo.waited()) << "the pipe was waited on";
            EXPECT_TRUE(fifo.isStillAPipe()) << "the pipe was replaced";
        }
        // Nothing was left that the next open would find.
        EXPECT_FALSE(QFileInfo::exists(store));
    }
    // Without the pipe the store opens, and a token is made and verifies.
    EXPECT_EQ(storeRefusal(), QString());
    EXPECT_TRUE(FileLinkToken::resolve(*FileLinkToken::make(picked)).has_value());
}
