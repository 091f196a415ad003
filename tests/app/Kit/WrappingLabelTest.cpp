#include "Kit/WrappingLabel.h"

#include "Kit/Appearance.h"
#include "Model/Text.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A paint device that keeps the texts drawn on it, in the order drawn: what a
// widget paints, as against what it says it shows.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    ~TextRecorder() override
    {
        // A device must outlive any painter on it, so the engine too.
        if (m_engine.isActive())
            m_engine.end();
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine final : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

QStringList paintedTexts(QWidget& widget)
{
    TextRecorder recorder(widget.size());
    widget.render(&recorder);
    QStringList texts;
    for (const QString& text : recorder.texts())
        texts << text.trimmed();
    return texts;
}

} // namespace

// Whatever its words, the label lays out its shown text in lines no wider than
// its room, loses no character of it, and asks for no more than a few words'
// worth of width; short words still move to the next line whole.
TEST(WrappingLabel, BreaksOnlyWordsLongerThanALine)
{
    const QString link = QStringLiteral("https://example.org/") + QString(300, u'p');
    struct Case {
        const char* what;
        QString text;
        bool wordsStayWhole;
    };
    const std::vector<Case> cases{
        {"a sentence", QStringLiteral("Ship the checkout before the spring sale opens."), true},
        {"a link in a sentence", QStringLiteral("Ship the checkout; see ") + link + QStringLiteral(" for the plan."),
         false},
        {"lines of their own", QStringLiteral("First line\nSecond line\n") + QString(500, u'W'), false},
        {"a million letters", QString(1'000'000, u'W'), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        WrappingLabel label(test.text);
        label.setFont(fontFor(TextStyle::body));
        const QFontMetrics metrics(label.font());
        EXPECT_LE(label.minimumSizeHint().width(),
                  12 * metrics.averageCharWidth() + label.contentsMargins().left() + label.contentsMargins().right());
        EXPECT_LE(label.sizeHint().width(), 80 * metrics.averageCharWidth() + 2);
        for (const int width : {120, 300, 900}) {
            label.resize(width, label.heightForWidth(width));
            const QStringList lines = label.shownLines();
            ASSERT_FALSE(lines.isEmpty());
            QString whole;
            for (const QString& line : lines) {
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), label.contentsRect().width()) << line.size();
                whole += line;
            }
            whole.replace(QChar::LineSeparator, u'\n');
            EXPECT_EQ(whole, Text::shownPart(test.text));
            EXPECT_GE(label.height(), int(lines.size()) * metrics.height());
            if (test.wordsStayWhole) {
                for (const QString& line : lines)
                    EXPECT_TRUE(test.text.contains(line.trimmed() + u' ') || test.text.endsWith(line.trimmed()))
                        << line.toStdString();
            }
        }
    }
}

// A text set through QLabel's own setText, which a QLabel* that points at the
// label reaches, is laid out in its shown part all the same, also where QLabel
// lays it out (a text that can be selected, a label that names a buddy), as
// one given to the label's own setText; such a label asks for no more width
// for a long word either.
TEST(WrappingLabel, TextSetAsAQLabelIsCutToItsShownPart)
{
    const QString whole = QStringLiteral("word ").repeated(200'000);
    QLineEdit field;
    const std::vector<std::pair<const char*, std::function<void(WrappingLabel&)>>> kinds{
        {"drawn by itself", [](WrappingLabel&) {}},
        {"selectable", [](WrappingLabel& label) { label.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
        {"with a buddy", [&](WrappingLabel& label) { label.setBuddy(&field); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        WrappingLabel own;
        make(own);
        own.setText(whole);
        WrappingLabel label;
        make(label);
        static_cast<QLabel&>(label).setText(whole);
        EXPECT_EQ(label.heightForWidth(400), own.heightForWidth(400));
        EXPECT_EQ(label.sizeHint(), own.sizeHint());
        EXPECT_EQ(label.text(), Text::shownPart(whole));
    }
    WrappingLabel drawn;
    static_cast<QLabel&>(drawn).setText(whole);
    drawn.resize(400, drawn.heightForWidth(400));
    qsizetype laid = 0;
    for (const QString& line : drawn.shownLines())
        laid += line.size();
    EXPECT_EQ(laid, Text::shownPart(whole).size());

    WrappingLabel label;
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.text(), QStringLiteral("Short"));
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    EXPECT_EQ(label.sizeHint(), label.QLabel::sizeHint());
    label.setText(QStringLiteral("Not attached: ") + QString(300, u'f'));
    const int room = 80 * QFontMetrics(label.font()).averageCharWidth();
    EXPECT_GT(label.QLabel::minimumSizeHint().width(), room);
    EXPECT_LE(label.minimumSizeHint().width(), room / 4);
    EXPECT_LE(label.sizeHint().width(), room + 2);
}

// In a window's layout, a long word neither widens the window nor pushes the
// button beside the label out of it.
TEST(WrappingLabel, LongWordLeavesTheButtonsInTheWindow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new WrappingLabel(QStringLiteral("Goal: ") + QString(300, u'g'));
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("Start iteration"));
    row->addWidget(label, 1);
    row->addWidget(button);
    layout->addLayout(row);
    EXPECT_LT(window.minimumSizeHint().width(), 400);
    window.resize(500, 300);
    window.show();
    layout->activate();
    EXPECT_LE(button->geometry().right(), window.width());
    EXPECT_LE(label->geometry().right(), button->geometry().left());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

// A row a style wraps at its words gets break opportunities in a long word
// only: nothing else of the text changes, and no character pair is split.
TEST(WrappingLabel, BreakOpportunitiesGoOnlyIntoLongWords)
{
    const QChar zeroWidthSpace(0x200B);
    const QString sentence = QStringLiteral("Row 2: the priority “urgent” is not one of Low, Medium, High.");
    EXPECT_EQ(withBreakOpportunities(sentence), sentence);
    EXPECT_EQ(withBreakOpportunities(QString()), QString());

    const QString faces = QString(40, u'x') + QString::fromUtf8("😀").repeated(40);
    for (const QString& word : {QString(300, u'w'), faces}) {
        const QString text = QStringLiteral("Row 2: “") + word + QStringLiteral("” is unknown.");
        const QString broken = withBreakOpportunities(text);
        EXPECT_EQ(QString(broken).remove(zeroWidthSpace), text);
        const QStringList pieces = broken.split(zeroWidthSpace);
        EXPECT_GT(pieces.size(), 10);
        for (const QString& piece : pieces) {
            EXPECT_FALSE(piece.isEmpty());
            EXPECT_FALSE(piece.front().isLowSurrogate());
            EXPECT_FALSE(piece.back().isHighSurrogate());
        }
    }
}

// In a box of fixed size: at most the lines it is given, the last ending in
// an ellipsis and the whole text in the tool tip while the text goes on; a
// text that fits is shown whole, without a tool tip.
TEST(WrappingLabel, AtMostItsMaximumLinesTheLastCut)
{
    const QString word(1000, u'w');
    for (const QString& text :
         {QStringLiteral("Robin ") + word, QStringLiteral("One\nTwo\nThree\nFour"), QStringLiteral("Robin Hale")}) {
        WrappingLabel label;
        label.setFont(fontFor(TextStyle::body));
        label.setMaximumLines(2);
        label.setText(text);
        const int width = 300;
        const int lineHeight = QFontMetrics(label.font()).lineSpacing();
        label.resize(width, label.heightForWidth(width));
        const QStringList lines = label.shownLines();
        const bool cut = text != QStringLiteral("Robin Hale");
        EXPECT_EQ(label.isCut(), cut);
        EXPECT_EQ(lines.size(), cut ? 2 : 1);
        EXPECT_LE(label.height(), 2 * lineHeight + 2);
        EXPECT_EQ(lines.constLast().endsWith(QChar(0x2026)), cut);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(line), width);
        EXPECT_EQ(label.toolTip().isEmpty(), !cut);
        // What is painted is what it says it shows: the last line cut.
        QStringList trimmed;
        for (const QString& line : lines)
            trimmed << line.trimmed();
        EXPECT_EQ(paintedTexts(label), trimmed);
        // Given room, it shows more: the most lines are a bound, not a size.
        label.setMaximumLines(0);
        label.resize(width, label.heightForWidth(width));
        EXPECT_FALSE(label.isCut());
        EXPECT_TRUE(label.toolTip().isEmpty());
        EXPECT_GE(label.shownLines().size(), lines.size());
    }
}
