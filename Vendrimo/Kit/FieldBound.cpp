#include "Kit/FieldBound.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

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
    field->installEventFilter(this);
}

FieldBound::FieldBound(LongTextEdit* field) : FieldBound(static_cast<QObject*>(field), Text::maxReadLength)
{
    m_page = field;
    field->setCapacity(m_capacity);
    connect(field, &LongTextEdit::inputCut, this, &FieldBound::saidCut);
    connect(field, &QPlainTextEdit::textChanged, this, [this] {
        if (m_saysCut && m_page->length() < m_capacity)
            say(QString(), false);
    });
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
        m_page->setText(shown);
    }
    say(m_showsCutText ? tooLongSentence(m_capacity) : QString(), false);
}

bool FieldBound::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard coming by Tab selects a line's whole text, and leaves the
    // cursor, and so the view, at its end; so does a dialog that shows with
    // the line focused. A cut text is read from its start, as its caption
    // says: selected from its end back to its start, the line keeps it whole
    // selected and its start in view.
    if (watched == m_line && m_showsCutText && event->type() == QEvent::FocusIn && !m_line->hasSelectedText()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            const int length = static_cast<int>(m_line->text().size());
            m_line->setSelection(length, -length);
        }
    }
    return QObject::eventFilter(watched, event);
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
