#include "Kit/FieldBound.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The characters the user sees in a page: a long text field holds a long line
// as pieces, and the breaks between them are not the user's.
qsizetype heldLength(const QPlainTextEdit& page)
{
    const QTextDocument* document = page.document();
    qsizetype length = document->characterCount() - 1;
    if (qobject_cast<const LongTextEdit*>(&page))
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (LongTextEdit::continuesLine(block))
                --length;
    return length;
}

} // namespace

FieldBound::FieldBound(QObject* field, qsizetype capacity) : QObject(field), m_capacity(capacity), m_caption(new QLabel)
{
    m_caption->setObjectName(QStringLiteral("fieldBoundCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setFont(fontFor(TextStyle::caption));
    m_caption->hide();
}

FieldBound::FieldBound(QLineEdit* field) : FieldBound(static_cast<QObject*>(field), lineCapacity)
{
    m_line = field;
    field->setMaxLength(static_cast<int>(m_capacity));
    // A line edit cuts what passes its length by itself, and tells only this.
    connect(field, &QLineEdit::inputRejected, this, [this] {
        if (m_line->text().size() >= m_capacity)
            saidCut();
    });
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_saysCut && text.size() < m_capacity)
            say(QString(), false);
    });
}

FieldBound::FieldBound(QPlainTextEdit* field) : FieldBound(static_cast<QObject*>(field), Text::maxReadLength)
{
    m_page = field;
    connect(field->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        m_changeEnd = position + added;
        m_changeAdded = added;
    });
    connect(field, &QPlainTextEdit::textChanged, this, &FieldBound::holdPage);
}

FieldBound* FieldBound::of(const QObject* field)
{
    return field ? field->findChild<FieldBound*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

FieldBound::~FieldBound()
{
    // A caption the caller never placed has no other owner.
    if (m_caption && !m_caption->parent())
        delete m_caption;
}

QLabel* FieldBound::caption() const { return m_caption; }

void FieldBound::show(const QString& stored)
{
    m_showsCutText = Text::isCut(stored, m_capacity);
    const QString shown = Text::shownPart(stored, m_capacity);
    if (m_line) {
        // The shown part ends in an ellipsis past the field's length; set the
        // length after a text that fits, so that it never cuts the field's text.
        if (m_showsCutText)
            m_line->setMaxLength(static_cast<int>(m_capacity + 1));
        m_line->setReadOnly(m_showsCutText);
        m_line->setText(shown);
        if (!m_showsCutText)
            m_line->setMaxLength(static_cast<int>(m_capacity));
        // A stored text is read from its start, as the caption's "first
        // characters" say; setting the text or the length leaves the cursor,
        // and the view, at its end. A cut text cannot be typed into, so it
        // starts there even under the keyboard.
        if (m_showsCutText || !m_line->hasFocus())
            m_line->setCursorPosition(0);
    } else {
        m_page->setReadOnly(m_showsCutText);
        showInPage(shown);
    }
    say(m_showsCutText ? tooLongSentence(m_capacity) : QString(), false);
}

void FieldBound::showInPage(const QString& text)
{
    m_showing = true;
    if (auto* longText = qobject_cast<LongTextEdit*>(m_page))
        longText->setText(text);
    else
        m_page->setPlainText(text);
    m_showing = false;
}

QString FieldBound::tooLongSentence(qsizetype capacity)
{
    return QStringLiteral("This text is too long to edit here: only its first %1 characters are shown.")
        .arg(groupedIntegerText(capacity));
}

QString FieldBound::cutSentence(qsizetype capacity)
{
    return QStringLiteral("This field holds at most %1 characters: what went past them was left out.")
        .arg(groupedIntegerText(capacity));
}

void FieldBound::say(const QString& sentence, bool problem)
{
    m_saysCut = problem;
    if (!m_caption)
        return;
    if (sentence.isEmpty()) {
        m_caption->hide();
        return;
    }
    m_caption->setText(sentence);
    if (problem)
        setTextColour(m_caption, problemColour());
    else
        setSecondaryColour(m_caption);
    m_caption->show();
}

void FieldBound::saidCut() { say(cutSentence(m_capacity), true); }

void FieldBound::holdPage()
{
    if (m_showing || m_page->isReadOnly())
        return;
    QTextDocument* document = m_page->document();
    // The breaks between pieces only take from what the document counts, so a
    // page short of the bound by the document's count needs no walk over its
    // paragraphs at each key.
    const qsizetype documentLength = document->characterCount() - 1;
    const qsizetype length = documentLength < m_capacity ? documentLength : heldLength(*m_page);
    if (length <= m_capacity) {
        if (m_saysCut && length < m_capacity)
            say(QString(), false);
        return;
    }
    // What passes the bound came with the last change: it is taken from that
    // change's end, as one step with it, so that an undo takes back both.
    // Positions are the document's, which counts the breaks between the pieces
    // of a long line too: should the cut take one, the change it makes is held
    // again in turn.
    const qsizetype excess = length - m_capacity;
    qsizetype end = std::clamp<qsizetype>(m_changeEnd, excess, documentLength);
    if (m_changeAdded < excess)
        end = documentLength;
    qsizetype start = end - excess;
    if (start > 0 && document->characterAt(static_cast<int>(start)).isLowSurrogate())
        --start;
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    saidCut();
}
