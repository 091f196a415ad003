/*
 * Builds the widgets for one help topic and converts the inline markup of its blocks to rich text.
 * The constructor lays out the header, then passes each block to render(), which returns a widget
 * for the column to adopt. Block texts go through textLabel() to helpMarkupToHtml(), where
 * codeAndEmphasis() cuts out the code spans and emphasis() handles the text between them. Each of
 * the two escapes the literal text it emits, so nothing may be escaped beforehand.
 */
#include "App/HelpTopicView.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString emphasis(QStringView markup);

// Backticks first: inside code nothing else is markup.
QString codeAndEmphasis(QStringView markup)
{
    QString html;
    qsizetype i = 0;
    while (i < markup.size()) {
        // A backtick without a partner leaves close at -1, and the whole rest, that backtick
        // included, is treated as ordinary text.
        const qsizetype open = markup.indexOf(u'`', i);
        const qsizetype close = open < 0 ? -1 : markup.indexOf(u'`', open + 1);
        if (close < 0) {
            html += emphasis(markup.mid(i));
            break;
        }
        // Each stretch between code spans is converted on its own, so a bold mark cannot reach
        // across one: in "**press `x` now**" both pairs of asterisks stay visible.
        html += emphasis(markup.mid(i, open - i));
        html += QStringLiteral("<code style=\"font-family:'DejaVu Sans Mono'; background-color:#EEF0F3;\">")
                + markup.mid(open + 1, close - open - 1).toString().toHtmlEscaped() + QStringLiteral("</code>");
        i = close + 1;
    }
    return html;
}

// A mark opens only before a non-space and closes only after one, as in
// Markdown, so that "5 * 3" stays a sum.
qsizetype closingMark(QStringView markup, QStringView mark, qsizetype from)
{
    // In "5 * 3" the character after the asterisk is a space, so it opens nothing. The size check
    // covers a mark at the very end of the text and must come before at().
    if (from >= markup.size() || markup.at(from).isSpace())
        return -1;
    // A candidate that follows a space is passed over and the search goes on: in "*a * b*" the
    // middle asterisk is skipped and the last one closes. The test against from refuses an empty
    // span, so "****" stays as typed.
    for (qsizetype close = markup.indexOf(mark, from); close >= 0; close = markup.indexOf(mark, close + 1)) {
        if (close > from && !markup.at(close - 1).isSpace())
            return close;
    }
    return -1;
}

QString emphasis(QStringView markup)
{
    QString html;
    qsizetype i = 0;
    while (i < markup.size()) {
        // The double mark is tested before the single one; otherwise "**" would be read as the
        // start of italics.
        if (markup.mid(i).startsWith(u"**")) {
            const qsizetype close = closingMark(markup, u"**", i + 2);
            if (close > 0) {
                // The inner text goes through the same conversion, so "**a *b* c**" gives italics
                // inside bold. It is shorter by at least the two marks, so the recursion ends.
                html += QStringLiteral("<b>") + emphasis(markup.mid(i + 2, close - i - 2)) + QStringLiteral("</b>");
                i = close + 2;
            } else {
                // Both asterisks are passed together. Were only the first skipped, the second
                // could open italics, and "**a*" would show a slanted "a" instead of its literal
                // text.
                html += QStringLiteral("**");
                i += 2;
            }
            continue;
        }
        if (markup.at(i) == u'*') {
            const qsizetype close = closingMark(markup, u"*", i + 1);
            if (close > 0) {
                html += QStringLiteral("<i>") + emphasis(markup.mid(i + 1, close - i - 1)) + QStringLiteral("</i>");
                i = close + 1;
                continue;
            }
        }
        // Escaping happens here, on literal characters alone, so the tags added above survive
        // while "<" in a help text is shown as a character.
        html += QString(markup.at(i)).toHtmlEscaped();
        ++i;
    }
    return html;
}

QLabel* textLabel(const QString& markup, const QFont& font)
{
    auto* label = new QLabel(helpMarkupToHtml(markup));
    // Set outright because automatic detection may take a converted text without tags for plain
    // text and show "&amp;" as written.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A wrapping label's size hint is its text at a guessed width, much taller than
    // at the page's width; as a minimum it would leave a blank pane under the topic.
    // Its height comes from height-for-width instead.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

// The number of a step in a filled accent circle.
class StepNumber : public QWidget {
public:
    explicit StepNumber(int number, QWidget* parent = nullptr) : QWidget(parent), m_number(number)
    {
        setFixedSize(20, 20);
        setObjectName(QStringLiteral("stepNumber"));
        // The number is painted rather than held as text, so assistive tools can learn it only
        // from this name.
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColour());
        painter.drawEllipse(rect());
        QFont font = fontFor(TextStyle::caption);
        font.setBold(true);
        painter.setFont(font);
        // The circle was drawn without a pen to have no outline; text needs one, so it is set
        // again before the number is drawn.
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A marker (bullet or number) beside a wrapping text, the marker centred on
// the text's first line.
QWidget* listRow(QWidget* marker, int spacing, const QString& markup)
{
    // The row starts without a parent and takes over the marker through its layout, so the caller
    // hands over the marker and has only the row to place.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    const QFont body = fontFor(TextStyle::body);
    const int lineHeight = QFontMetrics(body).height();
    const int markerHeight = marker->sizeHint().height();
    QLabel* label = textLabel(markup, body);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (markerHeight > lineHeight) {
        label->setContentsMargins(0, (markerHeight - lineHeight) / 2, 0, 0);
    } else {
        marker->setContentsMargins(0, (lineHeight - markerHeight) / 2, 0, 0);
    }
    // Top alignment keeps the marker at the start of the item when the text wraps to several
    // lines.
    layout->addWidget(marker, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

QString helpMarkupToHtml(const QString& markup) { return codeAndEmphasis(markup); }

// Only the id is copied; the topic itself is read during construction and not referred to
// afterwards.
HelpTopicView::HelpTopicView(const HelpTopic& topic, QWidget* parent) : QWidget(parent), m_topicID(topic.id)
{
    setObjectName(QStringLiteral("helpTopic"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolPixmap(topic.symbol, accentColour(), 30, devicePixelRatioF()));
    auto* title = new QLabel(topic.title);
    title->setObjectName(QStringLiteral("topicTitle"));
    // Titles, summaries and section headings carry no markup, so asterisks and angle brackets in
    // them appear as typed.
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(TextStyle::largeTitle));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titleRow->addWidget(symbol);
    titleRow->addWidget(title, 1);
    header->addLayout(titleRow);
    auto* summary = new QLabel(topic.summary);
    summary->setObjectName(QStringLiteral("topicSummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setFont(fontFor(TextStyle::title3));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSecondaryColour(summary);
    header->addWidget(summary);
    column->addLayout(header);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: %1;").arg(separatorColour().name()));
    column->addWidget(divider);

    for (const HelpSection& section : topic.sections) {
        auto* stack = new QVBoxLayout;
        // Blocks within a section stand 10 apart, while the outer column puts 18 between sections.
        stack->setSpacing(10);
        if (section.heading) {
            auto* heading = new QLabel(*section.heading);
            heading->setObjectName(QStringLiteral("sectionHeading"));
            heading->setTextFormat(Qt::PlainText);
            heading->setWordWrap(true);
            heading->setFont(fontFor(TextStyle::title2));
            heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Added to the column's 18, this puts a heading 24 below whatever precedes its
            // section.
            heading->setContentsMargins(0, 6, 0, 0);
            stack->addWidget(heading);
        }
        for (const HelpBlock& block : section.blocks)
            stack->addWidget(render(block));
        column->addLayout(stack);
    }
    // Takes up the spare height, so a short topic stays at the top instead of spreading its blocks
    // over the page.
    column->addStretch(1);
}

// The widget returned has no parent yet; the caller's layout adopts it. A text or note block
// without any text gives an empty label, since value(0) tolerates an empty list.
QWidget* HelpTopicView::render(const HelpBlock& block)
{
    switch (block.kind) {
    case HelpBlock::Kind::text: {
        QLabel* label = textLabel(block.texts.value(0), fontFor(TextStyle::body));
        label->setObjectName(QStringLiteral("textBlock"));
        return label;
    }
    case HelpBlock::Kind::bullets:
    case HelpBlock::Kind::steps: {
        const bool steps = block.kind == HelpBlock::Kind::steps;
        auto* list = new QWidget;
        list->setObjectName(steps ? QStringLiteral("stepsBlock") : QStringLiteral("bulletsBlock"));
        auto* layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(steps ? 8 : 6);
        for (qsizetype i = 0; i < block.texts.size(); ++i) {
            QWidget* marker = nullptr;
            if (steps) {
                // Numbered by position within the block, so a list that resumes after a paragraph
                // or a blank line begins at 1 again, whatever number its file gives.
                marker = new StepNumber(int(i) + 1);
            } else {
                auto* bullet = new QLabel(QStringLiteral("\u2022"));
                bullet->setFont(fontFor(TextStyle::body));
                marker = bullet;
            }
            layout->addWidget(listRow(marker, steps ? 10 : 8, block.texts.at(i)));
        }
        return list;
    }
    case HelpBlock::Kind::note: {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("noteBlock"));
        // Selecting by object name confines the tint and the rounded corners to the frame; without
        // the selector the labels inside would take them on as well.
        frame->setStyleSheet(
            QStringLiteral("#noteBlock { background-color: rgba(249, 115, 22, 26); border-radius: 8px; }"));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        auto* bulb = new QLabel;
        bulb->setPixmap(symbolPixmap(QStringLiteral("lightbulb"), QColor(0xEA, 0x73, 0x0C), 18, devicePixelRatioF()));
        row->addWidget(bulb, 0, Qt::AlignTop);
        row->addWidget(textLabel(block.texts.value(0), fontFor(TextStyle::body)), 1);
        return frame;
    }
    }
    // Each kind returns above; this serves only a value outside the enumeration, so that the
    // caller has no null widget to add.
    return new QWidget;
}
