#pragma once

// The folded search text of each ticket a search has looked at, kept between
// searches: typing into the filter of a project of tens of thousands of
// tickets folds each ticket's texts once, not again at every keystroke.
//
// One index belongs to each model context and lives as long as it. A kept
// text is used only while every text it was built from is still the very
// text the ticket holds (texts are shared, never changed in place, so this is
// a comparison of addresses): an edit not yet announced, a rollback, a renamed
// epic or person or a new project key are all seen at the next look-up. The
// context's change signal drops the texts of deleted tickets. Main thread
// only, like the models.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <vector>

class ModelContext;
class ModelObject;
class Project;
class Ticket;
struct ModelChange;

class TicketSearchIndex : public QObject {
    Q_OBJECT
public:
    // The context's index, made on first use.
    static TicketSearchIndex& of(ModelContext& context);

    // Text::foldedForSearch(searchText(ticket)), folded again only when one of
    // its texts changed.
    const QString& foldedText(const Ticket& ticket);
    // The same for a search of many tickets, which asks commentsSearchable
    // once for all of them and passes the answer.
    const QString& foldedText(const Ticket& ticket, bool withComments);

    // Folds the texts of the project's tickets a few milliseconds at a time
    // while the event loop is idle, so that the first letter typed into a
    // search finds them ready; a later call moves on to its project.
    void prepare(const Project& project);

    // How many tickets have a text kept.
    qsizetype size() const { return m_entries.size(); }

private:
    explicit TicketSearchIndex(ModelContext& context);
    void modelChanged(const ModelChange& change);
    void prepareSome();

    // The texts a search text is built from, held so that their addresses stay theirs.
    struct Sources {
        QString title;
        QString details;
        qint64 number = 0;
        QString key;
        QString epicName;
        QString assigneeName;
        QStringList tags;
        std::vector<QString> comments;
        std::vector<QString> checklist;
    };
    static Sources sourcesOf(const Ticket& ticket, bool withComments);
    static bool stillCurrent(const Sources& sources, const Ticket& ticket, bool withComments);

    struct Entry {
        Sources sources;
        QString folded;
    };
    ModelContext& m_context;
    QHash<const ModelObject*, Entry> m_entries;
    QTimer m_preparing;
    QUuid m_preparedProject;
    qsizetype m_preparedCount = 0;
};
