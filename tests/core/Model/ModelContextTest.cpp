/*
 * Runs a ModelContext through its work on a small library of shelves, authors and books, and
 * compares the objects in memory with the rows in the file. The classes change their fields
 * through assign and link; ModelAccess describes those fields to the context under the column
 * names that the raw SQL in the tests uses as well. A typical test opens a context on a path in a
 * temporary folder, edits and saves, then reads the result through a second context or a separate
 * SQLite connection. Others make a save fail, by a lock, a trigger, a memory or file-size limit or
 * a killed process, and expect file and context back at the last saved state.
 */
#include "Model/ModelContext.h"

#include "Model/ModelSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

#include "DiskLimits.h"
#include "StoreLock.h"

// Three small classes of our own exercise the layer apart from the domain model:
// every kind of attribute, a cascade list, a nullify list and two references.
class Author;
class Shelf;

// Plain values change through assign, inherited with ModelObject, and the two references through
// link. A setter that wrote its member directly would bypass both, and with them the tracking on
// which saving, rollback and notifications in these tests depend. The macro must also supply the
// declaration of staticEntityType and the access ModelAccess needs to the private members, since
// neither is written out here.
class Book final : public ModelObject {
    VENDRIMO_PERSISTENT(Book)
public:
    Book(const QString& title, qint64 pages) : m_title(title), m_pages(pages) {}
    const QString& title() const { return m_title; }
    void setTitle(const QString& v) { assign(m_title, v); }
    qint64 pages() const { return m_pages; }
    void setPages(qint64 v) { assign(m_pages, v); }
    std::optional<double> price() const { return m_price; }
    void setPrice(std::optional<double> v) { assign(m_price, v); }
    bool read() const { return m_read; }
    void setRead(bool v) { assign(m_read, v); }
    Instant published() const { return m_published; }
    void setPublished(Instant v) { assign(m_published, v); }
    std::optional<Instant> finished() const { return m_finished; }
    void setFinished(std::optional<Instant> v) { assign(m_finished, v); }
    std::optional<QByteArray> cover() const { return m_cover; }
    void setCover(std::optional<QByteArray> v) { assign(m_cover, v); }
    std::optional<QUuid> twin() const { return m_twin; }
    void setTwin(std::optional<QUuid> v) { assign(m_twin, v); }
    std::optional<QString> subtitle() const { return m_subtitle; }
    void setSubtitle(std::optional<QString> v) { assign(m_subtitle, v); }
    Shelf* shelf() const { return m_shelf; }
    // Only declared here: the body names a member of Shelf, which is still an incomplete type at
    // this point.
    void setShelf(Shelf* v);
    Author* author() const { return m_author; }
    void setAuthor(Author* v);

private:
    QString m_title;
    qint64 m_pages = 0;
    // The optional keeps an absent value apart from a zero or an empty one, so a price of 0 and no
    // price are different states. The tests check that the difference survives the file for the
    // cover and the subtitle.
    std::optional<double> m_price;
    bool m_read = false;
    Instant m_published;
    std::optional<Instant> m_finished;
    std::optional<QByteArray> m_cover;
    std::optional<QUuid> m_twin;
    std::optional<QString> m_subtitle;
    // A plain pointer that owns nothing. Objects are handed to the context as unique_ptr on
    // insert, and null means that the book stands on no shelf.
    Shelf* m_shelf = nullptr;
    Author* m_author = nullptr;
};

// The far end of Book::m_shelf. Code outside can only read the list of books; it changes when a
// book's setShelf runs, for which Book is a friend, so that reference and list cannot be set apart
// from each other by a caller.
class Shelf final : public ModelObject {
    VENDRIMO_PERSISTENT(Shelf)
    friend class Book;

public:
    explicit Shelf(const QString& name) : m_name(name) {}
    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const QStringList& labels() const { return m_labels; }
    void setLabels(const QStringList& v) { assign(m_labels, v); }
    const QList<qint64>& counts() const { return m_counts; }
    void setCounts(const QList<qint64>& v) { assign(m_counts, v); }
    const ToMany<Book>& books() const { return m_books; }

protected:
    // A shelf answers with its own id, so it is its own project here. The test of direct edits
    // looks for this id among the projectIDs of the change it receives.
    QUuid owningProjectID() const override { return id(); }

private:
    QString m_name;
    QStringList m_labels;
    QList<qint64> m_counts;
    ToMany<Book> m_books;
};

class Author final : public ModelObject {
    VENDRIMO_PERSISTENT(Author)
    friend class Book;

public:
    explicit Author(const QString& name) : m_name(name) {}
    // The counter belongs to the whole process and is never set back, and closing a context that
    // still holds authors raises it too. A test therefore reads it just before the step it watches
    // and compares the difference.
    ~Author() override { ++freed; }
    // How many authors have been freed, so that a test can see retired objects go.
    static inline int freed = 0;
    const QString& name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    const ToMany<Book>& books() const { return m_books; }

private:
    QString m_name;
    ToMany<Book> m_books;
};

// Passing the list member along with the new shelf lets link take the book out of the old shelf's
// list and put it into the new one's in the same call. A null shelf only takes it out. The
// definition stands here because Shelf and Author must be complete before their members can be
// named.
void Book::setShelf(Shelf* v) { link<Book>(m_shelf, v, &Shelf::m_books); }
void Book::setAuthor(Author* v) { link<Book>(m_author, v, &Author::m_books); }

// Holds the descriptions in one place that may name the private members of all three classes. Each
// relation is described from both ends, and the two must agree: the toOne of a book names the list
// on the other side, and the toMany of that list names the book's pointer and its column.
struct ModelAccess {
    static EntityType book()
    {
        // The strings become the table and column names in the file. The tests query "Book",
        // "title", "pages", "cover", "shelf" and "author" directly, so a name changed here has to
        // change in their SQL as well.
        return EntityBuilder<Book>(QStringLiteral("Book"))
            .attribute(QStringLiteral("title"), &Book::m_title)
            .attribute(QStringLiteral("pages"), &Book::m_pages)
            .attribute(QStringLiteral("price"), &Book::m_price)
            .attribute(QStringLiteral("read"), &Book::m_read, QVariant(false))
            .attribute(QStringLiteral("published"), &Book::m_published)
            .attribute(QStringLiteral("finished"), &Book::m_finished)
            .attribute(QStringLiteral("cover"), &Book::m_cover)
            .attribute(QStringLiteral("twin"), &Book::m_twin)
            .attribute(QStringLiteral("subtitle"), &Book::m_subtitle)
            .toOne(QStringLiteral("shelf"), &Book::m_shelf, &Shelf::m_books)
            .toOne(QStringLiteral("author"), &Book::m_author, &Author::m_books)
            .build();
    }
    static EntityType shelf()
    {
        // With cascade, removing a shelf removes the books standing on it. This description also
        // covers the two list-valued attributes, labels and counts, each stored as an attribute of
        // the shelf rather than as objects of their own.
        return EntityBuilder<Shelf>(QStringLiteral("Shelf"))
            .attribute(QStringLiteral("name"), &Shelf::m_name)
            .attribute(QStringLiteral("labels"), &Shelf::m_labels)
            .attribute(QStringLiteral("counts"), &Shelf::m_counts)
            .toMany(QStringLiteral("books"), &Shelf::m_books, &Book::m_shelf, QStringLiteral("shelf"),
                    DeleteRule::cascade)
            .build();
    }
    static EntityType author()
    {
        // With nullify, removing an author leaves the books in place and sets their author to
        // null, in contrast to the shelf's rule above.
        return EntityBuilder<Author>(QStringLiteral("Author"))
            .attribute(QStringLiteral("name"), &Author::m_name)
            .toMany(QStringLiteral("books"), &Author::m_books, &Book::m_author, QStringLiteral("author"),
                    DeleteRule::nullify)
            .build();
    }
};

const EntityType& Book::staticEntityType()
{
    // Built on the first call and kept until the process ends. The address stays the same, which
    // library() relies on when it hands out pointers to these descriptions.
    static const EntityType type = ModelAccess::book();
    return type;
}
const EntityType& Shelf::staticEntityType()
{
    static const EntityType type = ModelAccess::shelf();
    return type;
}
const EntityType& Author::staticEntityType()
{
    static const EntityType type = ModelAccess::author();
    return type;
}

namespace {

// Every class that a test inserts or fetches has to be in this list, as must both ends of each
// relation.
std::vector<const EntityType*> library()
{
    return {&Shelf::staticEntityType(), &Author::staticEntityType(), &Book::staticEntityType()};
}

// A file that the context will not take makes the constructor throw StoreError, which passes
// through to the caller. Destroying the returned pointer closes the context, and the tests do that
// by scope or by reset() before they look at the file from outside or open it again.
std::unique_ptr<ModelContext> openLibrary(const QString& path)
{
    return std::make_unique<ModelContext>(library(), path);
}

// Reads the first column of the first row through a connection of its own, so it sees committed
// data and not what the context still holds in memory. The results of open and prepare need no
// check: if either fails there is no usable statement, the step gives no row and the answer stays
// -1, which none of the expected values equals.
qint64 sqlCount(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    qint64 result = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        result = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Records the change notifications of a context.
struct ChangeLog {
    // The receiver is the connection's context object, so the connection ends when the log is
    // destroyed and the captured pointer is not called afterwards. That pointer also ties the log
    // to its place in memory; the QObject member keeps it from being copied.
    explicit ChangeLog(ModelContext& context)
    {
        QObject::connect(&context, &ModelContext::changed, &receiver,
                         [this](const ModelChange& c) { changes.push_back(c); });
    }
    qsizetype count() const { return static_cast<qsizetype>(changes.size()); }
    // Runs the event loop until another notification arrives or the time is up.
    bool wait(int milliseconds)
    {
        // Compares with the number at entry, so notifications recorded earlier do not count.
        // Events are processed in short slices to look at the clock in between, and timers of the
        // context get their turn there. The answer is false when the time runs out with nothing
        // new.
        const qsizetype before = count();
        QElapsedTimer timer;
        timer.start();
        while (count() == before && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return count() > before;
    }
    QObject receiver;
    std::vector<ModelChange> changes;
};

// Each test gets its own fixture and so its own empty folder. path() only names the file; opening
// a context on it is what creates the store. The folder outlives the contexts, which are locals of
// the test body.
class ModelContextTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("library.store")); }
};

} // namespace

// The first context writes and is closed, so everything checked afterwards can only come from the
// file. One book has all its fields set; the second leaves the optional ones and the references
// unset, apart from a cover that is present but empty.
TEST_F(ModelContextTest, EveryKindOfValueAndReferenceSurvivesSaveAndReopen)
{
    QUuid bookID;
    QUuid twin = QUuid::createUuid();
    {
        auto context = openLibrary(path());
        Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Fiction")));
        // Quotes, a comma and letters outside ASCII would break a list that was joined into one
        // text without escaping.
        shelf->setLabels({QStringLiteral("a \"quoted\" label"), QStringLiteral("ünïcode, comma")});
        // 9007199254740993 is 2 to the power of 53 plus 1, the first whole number a double cannot
        // hold. If the list passed through floating point on its way, it would come back as
        // 9007199254740992 and the comparison below would fail.
        shelf->setCounts({3, -1, 9007199254740993});
        Author* author = context->insert(std::make_unique<Author>(QStringLiteral("Ann")));
        Book* book = context->insert(std::make_unique<Book>(QStringLiteral("Waves"), 320));
        book->setShelf(shelf);
        book->setAuthor(author);
        book->setPrice(12.5);
        book->setRead(true);
        // The fraction must come back exactly, as the check compares with the same literal and
        // allows no tolerance. The next line does the same for a negative value.
        book->setPublished(Instant(1'790'000'000.123456));
        book->setFinished(Instant(-86'400.5));
        // The length is passed because the first byte is zero: read as a C string, the array would
        // be empty.
        book->setCover(QByteArray("\x00\x01\xff", 3));
        book->setTwin(twin);
        book->setSubtitle(QString());
        Book* bare = context->insert(std::make_unique<Book>(QStringLiteral("Bare"), 0));
        bare->setCover(QByteArray());
        // The id is copied out because the object goes with its context at the end of the block.
        // It is the only handle that works in the second context, where the same book is a new
        // object at another address.
        bookID = book->id();
        context->save();
    }
    auto context = openLibrary(path());
    Book* book = context->object<Book>(bookID);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->title(), QStringLiteral("Waves"));
    EXPECT_EQ(book->pages(), 320);
    EXPECT_EQ(book->price(), 12.5);
    EXPECT_TRUE(book->read());
    EXPECT_EQ(book->published(), Instant(1'790'000'000.123456));
    EXPECT_EQ(book->finished(), Instant(-86'400.5));
    EXPECT_EQ(book->cover(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(book->twin(), twin);
    ASSERT_TRUE(book->subtitle().has_value()); // present but empty stays present
    EXPECT_TRUE(book->subtitle()->isEmpty());
    ASSERT_NE(book->shelf(), nullptr);
    EXPECT_EQ(book->shelf()->labels(),
              (QStringList{QStringLiteral("a \"quoted\" label"), QStringLiteral("ünïcode, comma")}));
    EXPECT_EQ(book->shelf()->counts(), (QList<qint64>{3, -1, 9007199254740993}));
    EXPECT_EQ(book->author()->name(), QStringLiteral("Ann"));
    // The list was not set by any setter in this context, so it must have been filled from the
    // stored reference when the store was read.
    EXPECT_TRUE(book->author()->books().contains(book));
    EXPECT_EQ(book->shelf()->books().size(), 1);

    const auto bare = context->fetch<Book>([](const Book& b) { return b.title() == QStringLiteral("Bare"); });
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_FALSE(bare[0]->price().has_value());
    EXPECT_FALSE(bare[0]->finished().has_value());
    EXPECT_EQ(bare[0]->cover(), QByteArray()); // an empty blob is not an absent one
    EXPECT_EQ(bare[0]->shelf(), nullptr);
}

// A list follows the order in which the books were created, not the order in which they were put
// on the shelf. All four begin on the right shelf, and the moves are then made out of order on
// purpose.
TEST_F(ModelContextTest, SettingAReferenceMovesTheObjectBetweenListsInCreationOrder)
{
    auto context = openLibrary(QString());
    Shelf* left = context->insert(std::make_unique<Shelf>(QStringLiteral("L")));
    Shelf* right = context->insert(std::make_unique<Shelf>(QStringLiteral("R")));
    std::vector<Book*> books;
    for (int i = 0; i < 4; ++i) {
        books.push_back(context->insert(std::make_unique<Book>(QString::number(i), i)));
        books.back()->setShelf(right);
    }
    // Book 2 goes to the left shelf before book 0, yet the list must read 0, 2.
    books[2]->setShelf(left);
    books[0]->setShelf(left);
    EXPECT_EQ(left->books().toVector(), (std::vector<Book*>{books[0], books[2]}));
    EXPECT_EQ(right->books().toVector(), (std::vector<Book*>{books[1], books[3]}));
    // Coming back, book 2 takes its place between 1 and 3 instead of going to the end.
    books[2]->setShelf(right);
    EXPECT_EQ(right->books().toVector(), (std::vector<Book*>{books[1], books[2], books[3]}));
    books[1]->setShelf(nullptr);
    EXPECT_EQ(right->books().toVector(), (std::vector<Book*>{books[2], books[3]}));
}

TEST_F(ModelContextTest, DeleteRulesCascadeAndNullifyAndReachTheFile)
{
    {
        auto context = openLibrary(path());
        Shelf* doomed = context->insert(std::make_unique<Shelf>(QStringLiteral("Doomed")));
        Shelf* kept = context->insert(std::make_unique<Shelf>(QStringLiteral("Kept")));
        Author* author = context->insert(std::make_unique<Author>(QStringLiteral("Ann")));
        for (int i = 0; i < 3; ++i) {
            Book* b = context->insert(std::make_unique<Book>(QStringLiteral("d%1").arg(i), i));
            b->setShelf(doomed);
            b->setAuthor(author);
        }
        Book* survivor = context->insert(std::make_unique<Book>(QStringLiteral("kept"), 1));
        survivor->setShelf(kept);
        survivor->setAuthor(author);
        // Saved first, so that the removals below have to delete and update rows that exist in the
        // file, and do not merely cancel inserts still waiting.
        context->save();

        // The cascade takes the three books d0 to d2 with the shelf. They must leave the author's
        // list too, which shrinks from four books to the survivor.
        context->remove(doomed);
        EXPECT_EQ(context->count<Book>(), 1);
        EXPECT_EQ(author->books().toVector(), std::vector<Book*>{survivor});
        // The survivor loses its author but keeps its shelf: the rule touches only the reference
        // to the removed object.
        context->remove(author);
        EXPECT_EQ(survivor->author(), nullptr);
        EXPECT_EQ(survivor->shelf(), kept);
        context->save();
    }
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\""), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"author\" IS NULL"), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Author\""), 0);
    auto context = openLibrary(path());
    EXPECT_EQ(context->fetch<Shelf>()[0]->books().size(), 1);
}

// After one save, the test piles up every sort of change, including ones that overlap, and a
// single rollback has to undo them all. The pointers taken before the save are used again
// afterwards, so the rollback must revive the same objects and not make new ones.
TEST_F(ModelContextTest, RollbackRestoresValuesReferencesListsAndDeletedObjects)
{
    auto context = openLibrary(QString());
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
    Shelf* other = context->insert(std::make_unique<Shelf>(QStringLiteral("O")));
    Author* author = context->insert(std::make_unique<Author>(QStringLiteral("A")));
    Book* first = context->insert(std::make_unique<Book>(QStringLiteral("1"), 1));
    Book* second = context->insert(std::make_unique<Book>(QStringLiteral("2"), 2));
    first->setShelf(shelf);
    second->setShelf(shelf);
    first->setAuthor(author);
    context->save();

    first->setTitle(QStringLiteral("changed"));
    // Moved away before the shelf is removed, so the cascade does not reach this book. The
    // rollback has to bring it back to the first shelf, behind the first book, as the check of the
    // list order shows.
    second->setShelf(other);
    Book* added = context->insert(std::make_unique<Book>(QStringLiteral("new"), 3));
    added->setShelf(shelf);
    // Clears the author of the first book before the cascade deletes that book. Rollback must
    // therefore restore both the reference and the deleted object that holds it.
    context->remove(author);
    context->remove(shelf); // cascades to first
    EXPECT_TRUE(first->isDeleted());
    context->rollback();

    EXPECT_FALSE(first->isDeleted());
    EXPECT_EQ(first->title(), QStringLiteral("1"));
    EXPECT_EQ(first->author(), author);
    EXPECT_EQ(shelf->books().toVector(), (std::vector<Book*>{first, second}));
    EXPECT_TRUE(other->books().isEmpty());
    EXPECT_EQ(context->count<Book>(), 2);
    EXPECT_EQ(context->count<Author>(), 1);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ModelContextTest, AFailedSaveLeavesTheFileAsItWasAndTheContextAtItsLastSave)
{
    auto context = openLibrary(path());
    // With no waiting time, the save fails at once when it meets the lock instead of retrying for
    // a while.
    context->setBusyTimeout(0);
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Saved")));
    context->save();

    shelf->setName(QStringLiteral("Unsaved"));
    Book* added = context->insert(std::make_unique<Book>(QStringLiteral("new"), 1));
    added->setShelf(shelf);
    // Another connection holds the write lock, so the save cannot commit.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Attached after the edits, which have not been announced yet because the event loop has not
    // run. The failed save must produce exactly one notification, the rollback, and none for the
    // edits it took back.
    ChangeLog spy(*context);
    try {
        context->save();
        FAIL() << "the save should have failed";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::saveFailed);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("The changes could not be saved")));
    }
    // The lock has to be released before the later save and the reading of the file, which would
    // otherwise run into it as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(shelf->name(), QStringLiteral("Saved"));
    EXPECT_TRUE(shelf->books().isEmpty());
    EXPECT_EQ(context->count<Book>(), 0);
    EXPECT_FALSE(context->hasChanges());
    ASSERT_EQ(spy.count(), 1);
    const ModelChange& change = spy.changes.at(0);
    EXPECT_EQ(change.cause, ModelChange::Cause::rollback);
    // From a listener's view, undoing an insert is a deletion, so the book that never reached the
    // file is reported as deleted and a view can drop it.
    EXPECT_TRUE(change.deletes(added));

    // A later save writes nothing of what failed.
    context->save();
    // Closes the store before another connection counts its rows.
    context.reset();
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\""), 0);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\" WHERE \"name\"='Saved'"), 1);
}

TEST_F(ModelContextTest, AFailureHalfwayThroughASaveIsUndoneInTheFile)
{
    auto context = openLibrary(path());
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Saved")));
    context->save();
    {
        sqlite3* other = nullptr;
        sqlite3_open(path().toUtf8().constData(), &other);
        // The trigger stays in the file and makes SQLite refuse any new row in Book. ABORT undoes
        // only the failing statement and leaves the transaction open, so the shelf's new name,
        // part of the same save, disappears only if the whole transaction is rolled back.
        sqlite3_exec(other,
                     "CREATE TRIGGER refuse BEFORE INSERT ON \"Book\" BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    shelf->setName(QStringLiteral("Renamed first"));
    context->insert(std::make_unique<Book>(QStringLiteral("refused"), 1))->setShelf(shelf);
    EXPECT_THROW(context->save(), StoreError);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\" WHERE \"name\"='Saved'"), 1);
    EXPECT_EQ(shelf->name(), QStringLiteral("Saved"));
}

// SQLite that finds no memory (here, past a heap limit set for the test) fails
// a save as a failed allocation of our own does: undone, and told with the
// memory sentence rather than as a refusal of the disk.
TEST_F(ModelContextTest, ASaveSQLiteFindsNoMemoryForIsUndoneAsAFailedAllocation)
{
    auto context = openLibrary(path());
    Book* book = context->insert(std::make_unique<Book>(QStringLiteral("Saved"), 1));
    context->save();
    // 8 MiB, against the 1 MiB of extra heap allowed below, so SQLite cannot find room for the
    // cover while it saves.
    const QByteArray cover(8 << 20, 'c');
    const auto withLittleHeap = [](const std::function<void()>& step) {
        // The limit counts from the memory in use now, so it leaves the same margin whatever
        // SQLite already holds. It applies to the whole process, and the call returns the previous
        // limit, which is put back after the step. The steps passed in catch their own exceptions
        // through the test macros, so that line is reached.
        const sqlite3_int64 before = sqlite3_hard_heap_limit64(sqlite3_memory_used() + (1 << 20));
        step();
        sqlite3_hard_heap_limit64(before);
    };

    book->setTitle(QStringLiteral("Unsaved"));
    book->setCover(cover);
    withLittleHeap([&] { EXPECT_THROW(context->save(), std::bad_alloc); });
    EXPECT_EQ(book->title(), QStringLiteral("Saved"));
    EXPECT_EQ(book->cover(), std::nullopt);
    EXPECT_FALSE(context->hasChanges());

    // The autosave has no caller: it says what became of the edit.
    std::vector<QString> failures;
    QObject::connect(context.get(), &ModelContext::autosaveFailed,
                     [&](const QString& sentence) { failures.push_back(sentence); });
    // The edit is not saved by hand; the event loop below runs until the autosave has tried and
    // reported. The sentence in the signal is the only word of the failure, since there is no call
    // an exception could go back to.
    book->setCover(cover);
    withLittleHeap([&] {
        QElapsedTimer waited;
        waited.start();
        // Ends with the first report, or after three times the autosave's delay if none comes; the
        // check on the number of failures then fails instead of the test hanging.
        while (failures.empty() && waited.elapsed() < 3 * context->autosaveDelay())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].toStdString(), "There was not enough memory to save the latest changes, so they were undone; "
                                         "close other programs and make them again.");
    EXPECT_EQ(book->cover(), std::nullopt);

    // With the old limit back, the very same edit must succeed, which shows that the two failures
    // left nothing behind that blocks later saves. The stored length must be the full 8388608
    // bytes.
    book->setCover(cover);
    context->save();
    context.reset();
    EXPECT_EQ(sqlCount(path(), "SELECT length(\"cover\") FROM \"Book\" WHERE \"title\"='Saved'"), cover.size());
}

// A save the system refuses under a file-size limit names the system's reason,
// not SQLite's "disk I/O error", and leaves the store and the context at the
// last save; the next save, within the limit again, stores the change.
TEST_F(ModelContextTest, ASaveRefusedPastTheFileSizeLimitSaysFileTooLargeAndIsUndone)
{
    auto context = openLibrary(path());
    Book* book = context->insert(std::make_unique<Book>(QStringLiteral("Saved"), 1));
    context->save();
    ChangeLog spy(*context);
    // 4 MiB, four times the size the file may reach under the limit below.
    const QByteArray cover(4 << 20, 'c');
    book->setTitle(QStringLiteral("Unsaved"));
    book->setCover(cover);
    {
        // In force for this block only. The checks and the second save after it need to write and
        // read without the limit.
        FileSizeLimit limit(1 << 20);
        try {
            context->save();
            ADD_FAILURE() << "saved past the limit";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::saveFailed);
            EXPECT_EQ(error.description().toStdString(),
                      QStringLiteral("The changes could not be saved (%1) and were undone.")
                          .arg(fileTooLarge())
                          .toStdString());
        }
    }
    EXPECT_EQ(book->title(), QStringLiteral("Saved"));
    EXPECT_EQ(book->cover(), std::nullopt);
    EXPECT_FALSE(context->hasChanges());
    // The failure is announced as a single rollback, as with a locked store, so listeners need no
    // separate case for it.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.changes.at(0).cause, ModelChange::Cause::rollback);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"title\"='Saved' AND \"cover\" IS NULL"), 1);

    book->setCover(cover);
    context->save();
    context.reset();
    EXPECT_EQ(sqlCount(path(), "SELECT length(\"cover\") FROM \"Book\" WHERE \"title\"='Saved'"), cover.size());
}

// A save writes only the columns that changed, through a statement per set of
// columns: each book below changes another set, some in two saves in a row, and
// every value of every book must read back as the context held it.
TEST_F(ModelContextTest, ChangesToAnySetOfColumnsReachTheFileAndLeaveTheOthersAlone)
{
    // The shelf and the author are handed in rather than fixed, so that the same edit can point to
    // other objects in the second round.
    struct Edit {
        const char* what;
        std::function<void(Book&, Shelf&, Author&)> apply;
    };
    // Each entry is applied to the book with the same index. The sets of columns range from none
    // at all to all of them, and include one that is only a reference and one mixing a reference
    // with a value.
    const std::vector<Edit> edits = {
        {"nothing", [](Book&, Shelf&, Author&) {}},
        {"title", [](Book& b, Shelf&, Author&) { b.setTitle(QStringLiteral("retitled")); }},
        {"pages and price",
         [](Book& b, Shelf&, Author&) {
             b.setPages(999);
             b.setPrice(std::nullopt);
         }},
        {"shelf only", [](Book& b, Shelf& s, Author&) { b.setShelf(&s); }},
        {"author and finished",
         [](Book& b, Shelf&, Author& a) {
             b.setAuthor(&a);
             b.setFinished(Instant(1'800'000'000.5));
         }},
        {"cover to empty, subtitle away",
         [](Book& b, Shelf&, Author&) {
             b.setCover(QByteArray());
             b.setSubtitle(std::nullopt);
         }},
        {"changed and changed back",
         [](Book& b, Shelf&, Author&) {
             // The title ends as it began after passing through another value. Whether or not that
             // counts as a change, the stored title has to be the old one.
             const QString t = b.title();
             b.setTitle(QStringLiteral("x"));
             b.setTitle(t);
         }},
        {"everything",
         [](Book& b, Shelf& s, Author& a) {
             b.setTitle(QStringLiteral("all"));
             b.setPages(1);
             b.setPrice(0.25);
             b.setRead(true);
             b.setPublished(Instant(5));
             b.setFinished(std::nullopt);
             b.setCover(QByteArray("\x7f", 1));
             b.setTwin(std::nullopt);
             b.setSubtitle(QStringLiteral("sub"));
             b.setShelf(&s);
             b.setAuthor(&a);
         }},
    };
    // A snapshot by value, because the books of the first context no longer exist when those of
    // the second are compared. References are kept as ids for the same reason: the pointers differ
    // between contexts.
    struct Expected {
        QString title, subtitle;
        qint64 pages;
        std::optional<double> price;
        bool read;
        Instant published;
        std::optional<Instant> finished;
        std::optional<QByteArray> cover;
        std::optional<QUuid> twin;
        QUuid shelf, author;
    };
    // An absent subtitle becomes a marker text, which keeps it apart from an empty one. A missing
    // shelf or author becomes a null id.
    const auto capture = [](const Book& b) {
        return Expected{b.title(),
                        b.subtitle().value_or(QStringLiteral("<none>")),
                        b.pages(),
                        b.price(),
                        b.read(),
                        b.published(),
                        b.finished(),
                        b.cover(),
                        b.twin(),
                        b.shelf() ? b.shelf()->id() : QUuid(),
                        b.author() ? b.author()->id() : QUuid()};
    };
    const auto same = [](const Expected& a, const Expected& b) {
        return a.title == b.title && a.subtitle == b.subtitle && a.pages == b.pages && a.price == b.price
               && a.read == b.read && a.published == b.published && a.finished == b.finished && a.cover == b.cover
               && a.twin == b.twin && a.shelf == b.shelf && a.author == b.author;
    };

    std::vector<QUuid> ids;
    std::vector<Expected> expected;
    {
        auto context = openLibrary(path());
        Shelf* first = context->insert(std::make_unique<Shelf>(QStringLiteral("first")));
        Shelf* second = context->insert(std::make_unique<Shelf>(QStringLiteral("second")));
        Author* ann = context->insert(std::make_unique<Author>(QStringLiteral("Ann")));
        Author* bo = context->insert(std::make_unique<Author>(QStringLiteral("Bo")));
        Shelf* third = context->insert(std::make_unique<Shelf>(QStringLiteral("third")));
        Author* cy = context->insert(std::make_unique<Author>(QStringLiteral("Cy")));
        std::vector<Book*> books;
        for (std::size_t i = 0; i < edits.size(); ++i) {
            Book* book =
                context->insert(std::make_unique<Book>(QStringLiteral("book %1").arg(i), static_cast<qint64>(100 + i)));
            // Every optional field starts out filled and both references are set, so an edit that
            // clears a value has something to clear, and a column overwritten by mistake shows.
            book->setPrice(9.5);
            book->setPublished(Instant(1'700'000'000));
            book->setFinished(Instant(1'700'086'400));
            book->setCover(QByteArray("\x01\x02", 2));
            book->setTwin(QUuid::createUuid());
            book->setSubtitle(QStringLiteral("subtitle %1").arg(i));
            book->setShelf(first);
            book->setAuthor(ann);
            books.push_back(book);
            ids.push_back(book->id());
        }
        context->save();
        // Two rounds, so that a statement prepared in the first is used again.
        for (int round = 0; round < 2; ++round) {
            // In the second round the fixed values, such as 999 pages, are already in place, while
            // the shelf changes from second to third and the author from Bo to Cy. The last book,
            // which changed all its columns in round one, now differs only in those two
            // references.
            for (std::size_t i = 0; i < edits.size(); ++i)
                edits[i].apply(*books[i], round == 0 ? *second : *third, round == 0 ? *bo : *cy);
            context->save();
        }
        // Taken from memory before the context closes; the reopened store is then measured against
        // it.
        for (Book* book : books)
            expected.push_back(capture(*book));
    }
    auto context = openLibrary(path());
    for (std::size_t i = 0; i < edits.size(); ++i) {
        Book* book = context->object<Book>(ids[i]);
        ASSERT_NE(book, nullptr) << edits[i].what;
        EXPECT_TRUE(same(capture(*book), expected[i])) << edits[i].what;
    }
    // Exactly one row may carry the title, as an update that reached too many rows would have
    // spread it to others.
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"title\"='retitled'"), 1);
}

// Many objects changed alike are written many rows to a statement: each row
// must still take its own values, whatever the number of rows.
TEST_F(ModelContextTest, ManyObjectsChangedAlikeEachKeepTheirOwnValues)
{
    // The sum is 301, so the index runs from 0 to 300, and the 101 books whose index is divisible
    // by 3 also get a shelf.
    constexpr int count = 256 + 32 + 3 * 4 + 1;
    {
        auto context = openLibrary(path());
        Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
        for (int i = 0; i < count; ++i)
            context->insert(std::make_unique<Book>(QStringLiteral("b%1").arg(i), i));
        context->save();
        const auto books = context->fetch<Book>();
        for (int i = 0; i < count; ++i) {
            Book& book = *books[static_cast<std::size_t>(i)];
            // Gives each row a value of its own: book 7 goes from 7 pages to 22 and becomes "b7!".
            // Values handed to the wrong row of a shared statement would show at once in the
            // checks below.
            book.setPages(book.pages() * 3 + 1);
            book.setTitle(book.title() + QStringLiteral("!"));
            if (i % 3 == 0)
                book.setShelf(shelf); // a second set of columns, in the same save
        }
        context->save();
    }
    auto context = openLibrary(path());
    const auto books = context->fetch<Book>();
    ASSERT_EQ(books.size(), static_cast<std::size_t>(count));
    // Index i stands for the book created as number i, which holds because a fetch without a sort
    // gives the books in creation order, also after reopening.
    for (int i = 0; i < count; ++i) {
        const Book& book = *books[static_cast<std::size_t>(i)];
        EXPECT_EQ(book.pages(), i * 3 + 1) << i;
        EXPECT_EQ(book.title(), QStringLiteral("b%1!").arg(i)) << i;
        EXPECT_EQ(book.shelf() != nullptr, i % 3 == 0) << i;
    }
}

// The file refuses the second of several updates: the update already made in the
// same save must be undone in the file, the context must return to its saved
// values, and the same edits made again must save once the file takes them.
TEST_F(ModelContextTest, AnUpdateRefusedHalfwayThroughASaveIsUndoneInFileAndContext)
{
    auto context = openLibrary(path());
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
    Book* first = context->insert(std::make_unique<Book>(QStringLiteral("first"), 1));
    Book* second = context->insert(std::make_unique<Book>(QStringLiteral("second"), 2));
    first->setShelf(shelf);
    second->setShelf(shelf);
    context->save();
    {
        sqlite3* other = nullptr;
        sqlite3_open(path().toUtf8().constData(), &other);
        // The condition lets the update of the first book through and stops only one that sets
        // pages to 0, as the edit below does with the second book. The refusal therefore depends
        // on the value, not on the table.
        sqlite3_exec(other,
                     "CREATE TRIGGER refuse BEFORE UPDATE OF \"pages\" ON \"Book\" WHEN NEW.\"pages\" = 0 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    // Kept as a function because the same edits run twice, once refused and once accepted. The
    // first book's pages are set to 5 and then to 10, and only the 10 may appear in the file.
    const auto edit = [&] {
        first->setPages(5);
        first->setPages(10);
        first->setTitle(QStringLiteral("first, edited"));
        second->setShelf(nullptr);
        second->setPages(0);
    };
    edit();
    EXPECT_THROW(context->save(), StoreError);
    EXPECT_EQ(first->pages(), 1);
    EXPECT_EQ(first->title(), QStringLiteral("first"));
    EXPECT_EQ(second->pages(), 2);
    EXPECT_EQ(second->shelf(), shelf);
    // The second book had been taken off the shelf in memory, so the rollback must put it back
    // into the list as well as restore its pointer.
    EXPECT_EQ(shelf->books().toVector(), (std::vector<Book*>{first, second}));
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"pages\"=1 AND \"title\"='first'"), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"shelf\" IS NOT NULL"), 2);

    sqlite3* other = nullptr;
    sqlite3_open(path().toUtf8().constData(), &other);
    sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the rollback the context must see these edits as changes again. If it still took the
    // refused values for saved ones, this save would leave them out and the two counts below would
    // be 0.
    edit();
    context->save();
    context.reset();
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"pages\"=10 AND \"title\"='first, edited'"), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Book\" WHERE \"pages\"=0 AND \"shelf\" IS NULL"), 1);
}

// A hundred changes to one book and one to its shelf are made in a single turn of the event loop.
// They lead to one edit notification first and, after the delay, to one save that nobody asked
// for.
TEST_F(ModelContextTest, DirectEditsAreAnnouncedOnceAndSavedAutomatically)
{
    auto context = openLibrary(path());
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
    Book* book = context->insert(std::make_unique<Book>(QStringLiteral("B"), 1));
    book->setShelf(shelf);
    context->save();

    ChangeLog spy(*context);
    for (int i = 0; i < 100; ++i)
        book->setPages(i + 2);
    shelf->setName(QStringLiteral("T"));
    EXPECT_EQ(spy.count(), 0); // announced on the next turn of the event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    const ModelChange edit = spy.changes.at(0);
    EXPECT_EQ(edit.cause, ModelChange::Cause::edit);
    EXPECT_TRUE(edit.touches(book));
    EXPECT_TRUE(edit.projectIDs.contains(shelf->id()));
    EXPECT_TRUE(context->hasChanges());

    // The wait allows three times the autosave's delay as a margin for a busy machine. It returns
    // on the next notification, which must be the save.
    ASSERT_TRUE(spy.wait(3 * context->autosaveDelay()));
    EXPECT_EQ(spy.changes.back().cause, ModelChange::Cause::save);
    EXPECT_FALSE(context->hasChanges());
    // The loop ends at i = 99, which sets 101 pages; the values in between are not expected in the
    // file.
    EXPECT_EQ(sqlCount(path(), "SELECT \"pages\" FROM \"Book\""), 101);
}

// The save comes before the event loop gets a turn, so the inserts must be told together with the
// save and not a second time afterwards. One shelf and 500 books make the 501 inserted objects.
TEST_F(ModelContextTest, BulkWorkGivesOneSignal)
{
    auto context = openLibrary(QString());
    ChangeLog spy(*context);
    Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
    for (int i = 0; i < 500; ++i)
        context->insert(std::make_unique<Book>(QString::number(i), i))->setShelf(shelf);
    context->save();
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.changes.at(0).inserted.size(), 501);
}

TEST_F(ModelContextTest, FetchFiltersSortsStablyAndSkipsDeletedObjects)
{
    auto context = openLibrary(QString());
    // The pages are chosen so that c and b tie at 2. The fourth book would sort first with its 0
    // pages, were it not removed before the fetch.
    for (const auto& [title, pages] : std::vector<std::pair<QString, int>>{{"c", 2}, {"a", 1}, {"b", 2}, {"d", 0}})
        context->insert(std::make_unique<Book>(title, pages));
    context->remove(context->fetch<Book>([](const Book& b) { return b.title() == QStringLiteral("d"); })[0]);
    // The empty filter lets every book through. The expected order is a, c, b: a has the fewest
    // pages, and c stays ahead of b because it was inserted earlier.
    const auto byPages = context->fetch<Book>({}, [](const Book& a, const Book& b) { return a.pages() < b.pages(); });
    QStringList titles;
    for (const Book* b : byPages)
        titles << b->title();
    EXPECT_EQ(titles, (QStringList{"a", "c", "b"}));
    EXPECT_EQ(context->fetch<Book>([](const Book& b) { return b.pages() == 2; }).size(), 2u);
}

TEST_F(ModelContextTest, OpeningABadFileGivesAClearErrorNotACrash)
{
    const QString file = path();
    const auto write = [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Gives the kind of the refusal, or nothing when the file opens, so that a file accepted by
    // mistake also fails the comparison. It requires a description for every refusal on the way.
    const auto kindOf = [&]() -> std::optional<StoreError::Kind> {
        try {
            openLibrary(file);
        } catch (const StoreError& error) {
            EXPECT_FALSE(error.description().isEmpty());
            return error.kind();
        }
        return std::nullopt;
    };

    write(QByteArray("this is a text file, not a database\n").repeated(200));
    EXPECT_EQ(kindOf(), StoreError::Kind::notADatabase);

    // A database of another program.
    QFile::remove(file);
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        // A valid SQLite file, but without the tables of a store, so the check has to look further
        // than the file format.
        sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(kindOf(), StoreError::Kind::notADatabase);

    // Our store at another schema version.
    QFile::remove(file);
    // Creates an empty store and closes it at once, which leaves a proper file whose version entry
    // can then be changed.
    openLibrary(file).reset();
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db, "UPDATE \"Metadata\" SET \"value\"='2.0.0' WHERE \"key\"='schemaVersion'", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(kindOf(), StoreError::Kind::otherVersion);

    // A store cut short.
    QFile::remove(file);
    {
        auto context = openLibrary(file);
        Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
        for (int i = 0; i < 2000; ++i)
            context->insert(std::make_unique<Book>(QStringLiteral("a fairly long title %1").arg(i), i))
                ->setShelf(shelf);
        context->save();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Makes sure that the store is big enough for the cut to take away real content. The third
    // that is left still begins with the SQLite header, so the file looks like a database and has
    // to be reported as damaged, not as a foreign file.
    ASSERT_GT(f.size(), 20000);
    f.resize(f.size() / 3);
    f.close();
    const auto truncated = kindOf();
    ASSERT_TRUE(truncated.has_value());
    EXPECT_EQ(*truncated, StoreError::Kind::damaged);
}

namespace {

// A missing file gives the same empty result as an empty one, which is why the test below also
// asks separately whether the companion files exist.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements through a connection of another program, which may leave
// its write-ahead log unmerged on close as a crash would.
void runForeign(const QString& path, const char* sql, bool leaveLog = false)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Without this setting, closing the last connection would merge the log into the database and
    // delete it. The log is what the test of refused files needs to find.
    if (leaveLog)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

} // namespace

TEST_F(ModelContextTest, ARefusedFileStaysByteForByteAsItWas)
{
    // Pairs a way of making a file with the refusal it must meet. The test checks the kind first
    // and then that the attempt to open left no trace.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        StoreError::Kind refusal;
    };
    const Case cases[] = {
        {"another program's database",
         [](const QString& file) { runForeign(file, "CREATE TABLE notes(x); INSERT INTO notes VALUES('kept');"); },
         StoreError::Kind::notADatabase},
        {"another program's database with its log not yet merged",
         [](const QString& file) {
             // Part of this database exists only in the log beside it. Opening the file in the
             // ordinary way and closing it again could merge the log, which changes both files
             // without a single statement being run.
             runForeign(file, "PRAGMA journal_mode=WAL; CREATE TABLE notes(x); INSERT INTO notes VALUES('kept');",
                        true);
         },
         StoreError::Kind::notADatabase},
        {"an empty database another program has marked",
         [](const QString& file) { runForeign(file, "PRAGMA application_id=1234; PRAGMA user_version=7;"); },
         StoreError::Kind::notADatabase},
        {"our store at another schema version",
         [](const QString& file) {
             openLibrary(file).reset();
             runForeign(file, "UPDATE \"Metadata\" SET \"value\"='2.0.0' WHERE \"key\"='schemaVersion'");
         },
         StoreError::Kind::otherVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("other.db"));
        c.make(file);
        // The state is taken after the file is made and before the store is tried. The
        // shared-memory file is only checked for existence, while the database and its log are
        // compared in full.
        const QByteArray before = fileBytes(file);
        const QByteArray logBefore = fileBytes(file + QStringLiteral("-wal"));
        const bool hadShared = QFileInfo::exists(file + QStringLiteral("-shm"));
        ASSERT_FALSE(before.isEmpty());
        try {
            openLibrary(file);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), c.refusal);
        }
        EXPECT_TRUE(fileBytes(file) == before);
        EXPECT_TRUE(fileBytes(file + QStringLiteral("-wal")) == logBefore);
        // The log may neither vanish nor appear: it must exist afterwards exactly when it had
        // content before.
        EXPECT_EQ(QFileInfo::exists(file + QStringLiteral("-wal")), !logBefore.isEmpty());
        EXPECT_EQ(QFileInfo::exists(file + QStringLiteral("-shm")), hadShared);
    }
}

// Row numbers order every list and only ever grow: a store edited by hand to
// number a row near the top of the range still reads, takes rows up to the
// largest but one, and then refuses an insert rather than number one below
// every row.
TEST_F(ModelContextTest, RowNumbersStopShortOfTheLargestAndThenAnInsertIsRefused)
{
    {
        auto context = openLibrary(path());
        context->insert(std::make_unique<Shelf>(QStringLiteral("First")));
        context->save();
    }
    // The refusal comes from the insert itself, not from a later save, although it carries the
    // kind saveFailed. It must leave nothing pending in the context.
    const auto refusedInsert = [](ModelContext& context) {
        try {
            context.insert(std::make_unique<Shelf>(QStringLiteral("Refused")));
            ADD_FAILURE() << "inserted past the largest row number";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::saveFailed);
        }
        EXPECT_FALSE(context.hasChanges());
    };
    // This is the largest 64-bit number, 9223372036854775807, minus 2. The next shelf gets the
    // number ending in 806, the largest but one, and is stored; the one after it would need the
    // largest itself and is refused.
    runForeign(path(), "UPDATE \"Shelf\" SET \"seq\"=9223372036854775805");
    {
        auto context = openLibrary(path());
        context->insert(std::make_unique<Shelf>(QStringLiteral("Last")));
        context->save();
        refusedInsert(*context);
        EXPECT_EQ(context->count<Shelf>(), 2);
    }
    // Now a row holds the largest number. Reading must still work, and counting one further would
    // overflow to a negative number, which the last check looks for.
    runForeign(path(), "UPDATE \"Shelf\" SET \"seq\"=9223372036854775807 WHERE \"name\"='Last'");
    auto context = openLibrary(path());
    EXPECT_EQ(context->count<Shelf>(), 2);
    refusedInsert(*context);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\" WHERE \"seq\"<0"), 0);
}

// --- A save cut short by a killed process -----------------------------------

namespace {

constexpr int keptBooks = 20;
// Name of the environment variable that carries the path of the store from the parent test to its
// child process.
const char* const crashStoreVariable = "VENDRIMO_CRASH_STORE";

// The state after generation k: the shelf is named k and holds the books of the
// last `keptBooks` generations, each with k pages.
void advanceTo(ModelContext& context, Shelf* shelf, qint64 k)
{
    // One generation mixes an update of the shelf, an insert, updates and, once there are more
    // than 20 books, a removal, so a half-applied save shows as a mismatch. For k = 21, book 21 is
    // added, book 1 is removed because 1 <= 21 - 20, and books 2 to 20 go from 20 pages to 21.
    shelf->setName(QString::number(k));
    context.insert(std::make_unique<Book>(QString::number(k), k))->setShelf(shelf);
    for (Book* book : shelf->books().toVector()) {
        if (book->title().toLongLong() <= k - keptBooks)
            context.remove(book);
        else
            book->setPages(k);
    }
}

// The generation the store holds, or -1 when it is not exactly one saved state.
qint64 savedGeneration(ModelContext& context)
{
    // No shelf at all means that nothing was ever saved and counts as generation 0. More than one
    // shelf cannot come from advanceTo and gives -1.
    const auto shelves = context.fetch<Shelf>();
    if (shelves.size() != 1)
        return shelves.empty() ? 0 : -1;
    const qint64 k = shelves[0]->name().toLongLong();
    const auto books = shelves[0]->books().toVector();
    if (static_cast<qint64>(books.size()) != std::min<qint64>(k, keptBooks))
        return -1;
    for (std::size_t i = 0; i < books.size(); ++i) {
        // The books must be the latest ones without a gap, in creation order. For k = 25 there are
        // 20 of them, so the first must be 25 - 20 + 1 = 6 and the last 25.
        const qint64 expectedTitle = k - static_cast<qint64>(books.size()) + 1 + static_cast<qint64>(i);
        if (books[i]->pages() != k || books[i]->title().toLongLong() != expectedTitle)
            return -1;
    }
    return k;
}

} // namespace

// Runs only as the child of the test below (hence disabled): saves generation
// after generation until it is killed, telling each committed generation on
// standard output.
TEST(ModelContextCrashChild, DISABLED_SavesUntilKilled)
{
    // The variable is set only by the parent. Without this check, a run that includes disabled
    // tests would enter the endless loop below.
    const QByteArray path = qgetenv(crashStoreVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of ModelContextTest.AKilledSaveNeverCorruptsNorHalfAppliesTheStore";
    auto context = openLibrary(QString::fromLocal8Bit(path));
    auto shelves = context->fetch<Shelf>();
    // The first child finds an empty store and adds a shelf named 0, which is saved together with
    // generation 1. Later children go on from the number the store holds.
    Shelf* shelf = shelves.empty() ? context->insert(std::make_unique<Shelf>(QStringLiteral("0"))) : shelves[0];
    for (qint64 k = shelf->name().toLongLong() + 1;; ++k) {
        advanceTo(*context, shelf, k);
        context->save();
        // Printed only after save() has returned, so a number on the output stands for a finished
        // commit. The flush is needed because output to a pipe is buffered, and the kill would
        // lose the lines still waiting.
        std::printf("%lld\n", static_cast<long long>(k));
        std::fflush(stdout);
    }
}

TEST_F(ModelContextTest, AKilledSaveNeverCorruptsNorHalfAppliesTheStore)
{
    // A fixed seed gives the same series of delays in every run on a platform, though the point in
    // the save where the kill lands still varies with timing.
    std::srand(20261214);
    qint64 reported = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(crashStoreVariable), path());
        child.setProcessEnvironment(environment);
        // Starts this same test program again, restricted to the child test. The flag for disabled
        // tests is needed as well, since the filter alone would not run it.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=ModelContextCrashChild.DISABLED_SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Let it commit at least once, then kill it at a random moment.
        QByteArray out;
        // Takes the last line that is a number and nothing else, which passes over the lines the
        // test framework prints around them. 0 means that no commit has been reported yet.
        const auto lastCommitted = [&out]() -> qint64 {
            qint64 last = 0;
            for (const QByteArray& line : out.split('\n')) {
                bool number = false;
                const qint64 k = line.trimmed().toLongLong(&number);
                if (number)
                    last = k;
            }
            return last;
        };
        // Also ends when the child stops by itself, so that a child that fails early leads to a
        // failed check and not to an endless wait.
        while (lastCommitted() == 0 && child.state() == QProcess::Running)
            if (child.waitForReadyRead(5000))
                out += child.readAllStandardOutput();
        // Up to about 40 milliseconds, so that over the 12 rounds the kill can fall at different
        // points of a save.
        QThread::usleep(static_cast<unsigned long>(std::rand() % 40000));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        // Picks up the lines written between the last read and the kill, which would otherwise
        // make the last commit look older than it is.
        out += child.readAllStandardOutput();
        const qint64 committed = lastCommitted();
        // The child starts one above the generation in the store, so even its first report must be
        // greater than anything seen before. An equal or smaller number would mean that a stored
        // generation was lost between rounds.
        ASSERT_GT(committed, reported) << "round " << round;
        reported = committed;

        EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
        auto reopened = openLibrary(path());
        const qint64 generation = savedGeneration(*reopened);
        // Either the last reported save or the one in flight when the kill came.
        EXPECT_TRUE(generation == committed || generation == committed + 1)
            << "round " << round << ": store holds " << generation << ", last committed " << committed;
        // A save may have reached the file before its number was printed. If the last report was
        // 57 and the store holds 58, the next child begins at 59, and 58 is the value to compare
        // with.
        reported = std::max(reported, generation);
    }
}

// A step made of steps: the operations inside the outermost one leave the
// save to it, which stores all of them at once or, when anything throws,
// none of them.
TEST_F(ModelContextTest, OperationsInsideAnotherAreSavedOnceByTheOutermost)
{
    auto context = openLibrary(path());
    ChangeLog log(*context);
    // A complete operation with its own commit, as a function would hold that can be called alone
    // or as a part of a larger step.
    const auto inner = [&](const QString& name) {
        ModelOperation operation(*context);
        context->insert(std::make_unique<Shelf>(name));
        operation.commit();
    };
    {
        ModelOperation outer(*context);
        inner(QStringLiteral("First"));
        inner(QStringLiteral("Second"));
        EXPECT_TRUE(context->hasChanges());
        // The inner commits have returned, yet the file has no row, while the context still shows
        // the changes as unsaved.
        EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 0);
        outer.commit();
    }
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 2);
    // Delivers waiting notifications now, without the event loop, so that a second save signal
    // would be in the log when the saves are counted.
    context->processPendingChanges();
    const auto saves = std::count_if(log.changes.begin(), log.changes.end(),
                                     [](const ModelChange& c) { return c.cause == ModelChange::Cause::save; });
    EXPECT_EQ(saves, 1);

    // A failure after the inner steps have committed takes all of them back.
    const auto failing = [&] {
        // The exception destroys this operation before its commit, and that is what triggers the
        // rollback. The inner commits cannot protect their shelves from it.
        ModelOperation outer(*context);
        inner(QStringLiteral("Third"));
        inner(QStringLiteral("Fourth"));
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->count<Shelf>(), 2);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 2);

    // So does a failed save of the outermost one, in memory and in the file.
    context->setBusyTimeout(0);
    whileStoreLocked(path(), [&] {
        ModelOperation outer(*context);
        inner(QStringLiteral("Fifth"));
        // The exception is caught inside the operation's scope, and the operation is then
        // destroyed normally. A commit that failed must therefore count as its end, unlike one
        // that was never called.
        EXPECT_THROW(outer.commit(), StoreError);
    });
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->count<Shelf>(), 2);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 2);
}

// An operation that lets the event loop run (as a window showing progress
// would) outlasts the autosave's delay: the direct edits' save must leave its
// changes to it, else a half of the step would be stored, or the save inside
// the operation end the process.
TEST_F(ModelContextTest, TheAutosaveLeavesAnOperationsChangesToIt)
{
    auto context = openLibrary(path());
    const auto halfAStep = [&] {
        ModelOperation operation(*context);
        context->insert(std::make_unique<Shelf>(QStringLiteral("Half")));
        context->processPendingChanges(); // as the event loop would, which starts the autosave
        QElapsedTimer waited;
        waited.start();
        // Runs 300 milliseconds past the delay, so the autosave's timer has come due while the
        // operation is still open. The two checks after the loop show that it stored nothing.
        while (waited.elapsed() < context->autosaveDelay() + 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(context->hasChanges());
        EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 0);
        throw std::runtime_error("the other half failed");
    };
    EXPECT_THROW(halfAStep(), std::runtime_error);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->count<Shelf>(), 0);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 0);
}

TEST_F(ModelContextTest, AnOperationAnsweringTheCommitsSignalRunsByItself)
{
    auto context = openLibrary(path());
    bool answered = false;
    QObject receiver;
    // The slot runs while the outer operation is still inside its commit, after the save. Its own
    // operation must count as an outermost one and save, or the author would wait for a commit
    // that is already past.
    QObject::connect(context.get(), &ModelContext::changed, &receiver, [&](const ModelChange& change) {
        if (change.cause != ModelChange::Cause::save || answered)
            return;
        // Set before the inner commit, which sends a save signal of its own. Set later, the slot
        // would answer itself again and again.
        answered = true;
        ModelOperation operation(*context);
        context->insert(std::make_unique<Author>(QStringLiteral("Answer")));
        operation.commit();
    });
    {
        ModelOperation operation(*context);
        context->insert(std::make_unique<Shelf>(QStringLiteral("Step")));
        operation.commit();
    }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 1);
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Author\""), 1);
}

// Slots must not throw; one that does all the same neither turns a stored step
// into a reported failure nor keeps the emitter from freeing what it retired,
// after a save, a failed save and a rollback alike.
TEST_F(ModelContextTest, ASlotThatThrowsLeavesTheStepAsItWasAndTheRetiredObjectsFreed)
{
    auto context = openLibrary(path());
    context->setBusyTimeout(0);
    // Leaves exactly one removed author that has not been freed yet. The first save matters: it
    // puts the author into the file, so that the removal has to be saved in its turn. The counter
    // is read after this step, and the next save or rollback must raise it by one.
    const auto retire = [&] {
        Author* author = context->insert(std::make_unique<Author>(QStringLiteral("Gone")));
        context->save();
        context->remove(author);
        context->save(); // retired now, freed after the next save or rollback
    };
    QObject receiver;
    QObject::connect(context.get(), &ModelContext::changed, &receiver,
                     [](const ModelChange&) { throw std::runtime_error("a faulty view"); });

    retire();
    int freed = Author::freed;
    {
        ModelOperation operation(*context);
        context->insert(std::make_unique<Shelf>(QStringLiteral("Stored")));
        // The step is already stored when the slot throws. Passing the exception on would tell the
        // caller that the step had failed, though the file holds it.
        EXPECT_NO_THROW(operation.commit());
    }
    EXPECT_EQ(Author::freed, freed + 1);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(sqlCount(path(), "SELECT count(*) FROM \"Shelf\""), 1);

    retire();
    freed = Author::freed;
    // Here the save itself fails and is rolled back, and the slot throws during the notice of that
    // rollback. The caller must still get the StoreError about the save and not the slot's
    // exception.
    whileStoreLocked(path(), [&] {
        context->insert(std::make_unique<Shelf>(QStringLiteral("Refused")));
        try {
            context->save();
            ADD_FAILURE() << "the save did not fail";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::saveFailed);
        }
    });
    EXPECT_EQ(Author::freed, freed + 1);
    EXPECT_EQ(context->count<Shelf>(), 1);

    retire();
    freed = Author::freed;
    context->insert(std::make_unique<Shelf>(QStringLiteral("Taken back")));
    // The third way to the same end: a rollback asked for directly must let no exception out of
    // the slot, and must free the author retired before it.
    EXPECT_NO_THROW(context->rollback());
    EXPECT_EQ(Author::freed, freed + 1);
    EXPECT_EQ(context->count<Shelf>(), 1);
}

TEST(ModelContextDeathTest, AnOperationMustCommitAndNothingInsideItSaves)
{
    // This style starts the test program afresh for each death test instead of only forking it,
    // which suits a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Saving by hand inside an operation would store half of a step, so it ends the process rather
    // than throwing an error that a caller could swallow. The text must match what the process
    // prints on its way out.
    EXPECT_DEATH(
        {
            auto context = openLibrary(QString());
            ModelOperation operation(*context);
            context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
            context->save();
        },
        "saved inside an operation");
    // The operation leaves its scope in the normal way, with neither a commit nor an exception, so
    // nothing says whether the step should stand. That ends the process too.
    EXPECT_DEATH(
        {
            auto context = openLibrary(QString());
            ModelOperation operation(*context);
            context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
        },
        "neither committed nor threw away");
}

TEST(ModelContextDeathTest, UseFromAnotherThreadIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Even a fetch, which changes nothing, is bound to the thread that owns the context.
    EXPECT_DEATH(
        {
            auto context = openLibrary(QString());
            std::thread worker([&] { context->fetch<Shelf>(); });
            worker.join();
        },
        "thread other than the one that owns it");
    // The setter of an inserted object is held to the same rule, although the call does not name
    // the context: the check is reached through the object.
    EXPECT_DEATH(
        {
            auto context = openLibrary(QString());
            Shelf* shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
            std::thread worker([&] { shelf->setName(QStringLiteral("T")); });
            worker.join();
        },
        "thread other than the one that owns it");
}
