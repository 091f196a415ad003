#pragma once

#include "Model/Text.h"

#include <QObject>
#include <QPointer>
#include <QString>

class LongTextEdit;
class QLabel;
class QLineEdit;

// The bound of a field in which the user types a text that is stored. A field
// holds at most what it shows whole: a line `lineCapacity` characters (a line
// edit lays its whole text out again on every key, about a millisecond per
// thousand characters), a page of text `Text::maxReadLength`, the longest
// text the store keeps. What a key, paste or drop would bring past that is
// left out, and the caption under the field says so: never silently.
//
// A stored text longer than the field holds (a long title an import brought,
// a text left by an older version) shows cut with an ellipsis, read only, and
// the caption says that it is too long to edit here: an edit of the cut text
// would store it cut. Saving a form from such a field keeps the stored text
// (Text::storedFromShown).
//
// The field itself leaves out what passes its bound (a line edit by its
// length, a page by its capacity), before it reaches the text; the bound only
// tells it its length and says so in the caption. The bound belongs to the
// field; the caller places its caption, under the field.
class FieldBound : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype lineCapacity = Text::maxShownLength;

    explicit FieldBound(QLineEdit* field);
    explicit FieldBound(LongTextEdit* field);
    ~FieldBound() override;

    // The bound fitted to a field, if any.
    static FieldBound* of(const QObject* field);

    // The most characters the field holds.
    qsizetype capacity() const { return m_capacity; }
    // The line under the field: hidden while there is nothing to say.
    QLabel* caption() const;
    // Puts a stored text in the field: whole and editable when the field holds
    // it, otherwise its shown part, read only, the caption saying why.
    void show(const QString& stored);
    // Whether the field shows a stored text cut, read only.
    bool showsCutText() const { return m_showsCutText; }

    // The captions' sentences, for a field of `capacity` characters.
    static QString tooLongSentence(qsizetype capacity);
    static QString cutSentence(qsizetype capacity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldBound(QObject* field, qsizetype capacity);
    void say(const QString& sentence, bool problem);
    void saidCut();

    const qsizetype m_capacity;
    QLineEdit* m_line = nullptr;
    LongTextEdit* m_page = nullptr;
    QPointer<QLabel> m_caption;
    bool m_showsCutText = false;
    bool m_saysCut = false;
};
