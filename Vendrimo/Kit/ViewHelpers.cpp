#include "Kit/ViewHelpers.h"

#include "Kit/Resources.h"
#include "Kit/WrappingLabel.h"
#include "Model/IdentifierText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QShortcut>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextLayout>
#include <QTime>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

QColor accentColour() { return QColor(0x25, 0x63, 0xEB); }
QColor secondaryTextColour() { return QColor(0x6B, 0x72, 0x80); }
QColor separatorColour() { return QColor(0xD6, 0xD9, 0xDE); }
QColor problemColour() { return QColor(0xDC, 0x26, 0x26); }
QColor warningColour() { return QColor(0xEA, 0x58, 0x0C); }

QColor composited(const QColor& top, const QColor& under)
{
    const double alpha = top.alphaF();
    const auto mix = [alpha](int over, int below) { return int(std::lround(over * alpha + below * (1 - alpha))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

namespace {

double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& background, double minimum)
{
    const QColor opaque = composited(colour, background);
    if (contrastRatio(opaque, background) >= minimum)
        return opaque;
    // Towards black or white, whichever stands out more; every channel moves
    // by the same share, so the hue stays. The share is halved in on until
    // the least change that reaches the contrast is found.
    const bool darken = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const QColor end = darken ? QColor(Qt::black) : QColor(Qt::white);
    const auto towards = [&](double share) {
        const auto channel = [share](int from, int to) { return int(std::lround(from + (to - from) * share)); };
        return QColor(channel(opaque.red(), end.red()), channel(opaque.green(), end.green()),
                      channel(opaque.blue(), end.blue()));
    };
    double low = 0;
    double high = 1;
    for (int step = 0; step < 20; ++step) {
        const double middle = (low + high) / 2;
        (contrastRatio(towards(middle), background) >= minimum ? high : low) = middle;
    }
    return towards(high);
}

namespace {

quint64 scalarSum(const QString& text)
{
    quint64 sum = 0;
    for (char32_t scalar : text.toUcs4())
        sum += scalar;
    return sum;
}

} // namespace

std::optional<QColor> colorFromHex(QStringView text)
{
    while (text.startsWith(u'#'))
        text = text.mid(1);
    while (text.endsWith(u'#'))
        text.chop(1);
    if (text.size() != 6)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = Text::hexDigitValue(c.unicode());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

const std::array<EpicColour, 9>& EpicPalette::colours()
{
    static const std::array<EpicColour, 9> palette{{
        {QStringLiteral("Blue"), QStringLiteral("3B82F6")},
        {QStringLiteral("Teal"), QStringLiteral("14B8A6")},
        {QStringLiteral("Green"), QStringLiteral("22C55E")},
        {QStringLiteral("Amber"), QStringLiteral("F59E0B")},
        {QStringLiteral("Orange"), QStringLiteral("F97316")},
        {QStringLiteral("Red"), QStringLiteral("EF4444")},
        {QStringLiteral("Pink"), QStringLiteral("EC4899")},
        {QStringLiteral("Purple"), QStringLiteral("8B5CF6")},
        {QStringLiteral("Grey"), QStringLiteral("6B7280")},
    }};
    return palette;
}

QColor epicSwatch(const std::optional<QString>& colorHex, const QString& name)
{
    if (colorHex) {
        if (const auto own = colorFromHex(*colorHex))
            return *own;
    }
    const auto& palette = EpicPalette::colours();
    const EpicColour& entry = palette[scalarSum(name) % palette.size()];
    return colorFromHex(entry.hex).value_or(accentColour());
}

QColor personBadgeColour(const QString& name)
{
    static const std::array<QColor, 7> badgeColours{
        QColor(0x00, 0x7A, 0xFF), // blue
        QColor(0xAF, 0x52, 0xDE), // purple
        QColor(0x30, 0xB0, 0xC7), // teal
        QColor(0xFF, 0x95, 0x00), // orange
        QColor(0xFF, 0x2D, 0x55), // pink
        QColor(0x34, 0xC7, 0x59), // green
        QColor(0x58, 0x56, 0xD6), // indigo
    };
    return badgeColours[scalarSum(name) % badgeColours.size()];
}

QString singleLine(QString text)
{
    text = Text::shownPart(text);
    for (QChar breaking : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(breaking, u' ');
    return text;
}

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines, WrapOverflow overflow)
{
    QString flowing = Text::shownPart(text);
    flowing.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    flowing.replace(u'\n', QChar::LineSeparator);
    flowing.replace(u'\r', QChar::LineSeparator);
    const QFontMetrics metrics(font);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (lines.size() == maxLines - 1 && end < flowing.size()) {
            const QString rest = flowing.mid(start);
            QString last;
            if (overflow == WrapOverflow::restOfText) {
                last = singleLine(rest) + QChar(0x2026);
            } else {
                // A following paragraph is only hinted at.
                const qsizetype paragraphEnd = rest.indexOf(QChar::LineSeparator);
                last = paragraphEnd < 0 ? rest : rest.left(paragraphEnd) + QChar(0x2026);
            }
            lines << metrics.elidedText(last, Qt::ElideRight, width);
            break;
        }
        QString piece = flowing.mid(start, end - start);
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

QColor swatch(const Epic& epic) { return epicSwatch(epic.colorHex(), epic.name()); }

QColor badgeColour(const Person& person) { return personBadgeColour(person.name()); }

Instant localNoon(CivilDate day, const UserCalendar& calendar)
{
    const bool formable =
        day.year >= -9999 && day.year <= 99999 && day.month >= 1 && day.month <= 12 && day.day >= 1 && day.day <= 31;
    if (formable) {
        const QDate date(int(day.year), int(day.month), int(day.day));
        const QDateTime noon(date, QTime(12, 0), calendar.timeZone);
        if (date.isValid() && noon.isValid())
            return Instant::fromDateTime(noon);
    }
    // Noon UTC (the fields held to the range above): the same place on every
    // call, where the wall clock would move it from one drawing to the next.
    const CivilDate near(std::clamp<int64_t>(day.year, -9999, 99999), std::clamp<int64_t>(day.month, 1, 12),
                         std::clamp<int64_t>(day.day, 1, 31));
    return Instant(double(near.daysSinceEpoch()) * 86400.0 + 43200.0);
}

// The icons and the help are compiled into the application library; a static
// library's resources must be registered by hand before their first use.
void registerResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// However tall the screen, a tip longer than this is a page, not a tip.
constexpr int mostToolTipLines = 20;

// The smallest screen's free room: a tip is made once, when it is set, and
// shows on whichever screen its window has been moved to by then.
QSize smallestScreen()
{
    QSize smallest;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize room = screen->availableGeometry().size();
        smallest = smallest.isEmpty() ? room : smallest.boundedTo(room);
    }
    return smallest;
}

// As much of the text as a tip shows in the lines that fit on the screen,
// ending in an ellipsis where it goes on. A tip wraps at most 80 "x" wide (and
// at the screen's width where that is less); it is kept to half the screen's
// height, so that it stands whole above or below the pointer even where Qt
// lays it out narrower than that.
QString toolTipPart(const QString& text)
{
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const QSize screen = smallestScreen();
    int width = 80 * metrics.horizontalAdvance(u'x');
    int lines = mostToolTipLines;
    if (!screen.isEmpty()) {
        // Less the tip's frame and margins.
        width = std::min(width, screen.width() - 16);
        lines = std::clamp(screen.height() / 2 / std::max(1, metrics.lineSpacing()), 3, mostToolTipLines);
    }
    // A text that takes fewer lines than the tip holds, however it wraps,
    // needs no layout: most tips are a name or a sentence.
    const qint64 breaks = text.count(u'\n') + text.count(u'\r');
    const qint64 widest = std::max(1, metrics.maxWidth());
    if (breaks + 1 + (qint64(text.size()) * widest + width - 1) / std::max(1, width) < lines)
        return text;
    QString flowing = text;
    for (QChar& character : flowing)
        if (character == u'\n' || character == u'\r')
            character = QChar::LineSeparator;
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype lastStart = 0;
    qsizetype end = 0;
    for (int line = 0; line < lines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid())
            break;
        next.setLineWidth(std::max(1, width));
        lastStart = next.textStart();
        end = lastStart + next.textLength();
    }
    layout.endLayout();
    if (end >= text.size())
        return text;
    return text.left(lastStart)
           + metrics.elidedText(singleLine(text.mid(lastStart)) + QChar(0x2026), Qt::ElideRight, width);
}

} // namespace

QString plainToolTip(const QString& text)
{
    // Rich text, which a tool tip wraps at its own width; a word too long for
    // that width gets places to break, or it would run off the screen.
    return Qt::convertFromPlainText(withBreakOpportunities(toolTipPart(Text::shownPart(text))), Qt::WhiteSpaceNormal);
}

QFrame* horizontalDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, separatorColour());
    line->setPalette(palette);
    return line;
}

namespace {

QString symbolKey(const QString& symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    return QStringLiteral("symbol:%1:%2:%3:%4")
        .arg(symbol, colour.name(QColor::HexArgb), QString::number(size), QString::number(devicePixelRatio));
}

// The symbol's drawing, read from the resources; invalid when there is none.
std::unique_ptr<QSvgRenderer> symbolDrawing(const QString& symbol)
{
    registerResources();
    return std::make_unique<QSvgRenderer>(QStringLiteral(":/icons/%1.svg").arg(symbol));
}

QPixmap drawnSymbol(QSvgRenderer& drawing, const QString& key, const QColor& colour, int size, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter);
    // The drawings are black strokes; paint the colour through their shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

QPixmap symbolPixmap(const QString& symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    // Tables and calendars draw the same few marks on every repaint.
    const QString key = symbolKey(symbol, colour, size, devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const std::unique_ptr<QSvgRenderer> drawing = symbolDrawing(symbol);
    if (!drawing->isValid())
        return {};
    return drawnSymbol(*drawing, key, colour, size, devicePixelRatio);
}

QString literalButtonText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

QIcon applicationIcon()
{
    registerResources();
    return QIcon(QStringLiteral(":/app/vendrimo.svg"));
}

QIcon symbolIcon(const QString& symbol, const QColor& colour, int size)
{
    QIcon icon;
    // Read once for both scales, and only when one of them is not kept yet.
    std::unique_ptr<QSvgRenderer> drawing;
    for (qreal ratio : {1.0, 2.0}) {
        const QString key = symbolKey(symbol, colour, size, ratio);
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            if (!drawing)
                drawing = symbolDrawing(symbol);
            if (!drawing->isValid())
                return icon;
            pixmap = drawnSymbol(*drawing, key, colour, size, ratio);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QString TicketDragItem::mimeType = QStringLiteral("application/vnd.vendrimo.ticket+json");

QByteArray TicketDragItem::toJson() const
{
    const QJsonObject object{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TicketDragItem> TicketDragItem::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    const auto uuid = uuidFromCanonicalText(id.toString());
    if (!uuid)
        return std::nullopt;
    return TicketDragItem{*uuid};
}

QMimeData* TicketDragItem::toMimeData() const
{
    auto* mime = new QMimeData;
    mime->setData(mimeType, toJson());
    return mime;
}

std::optional<TicketDragItem> TicketDragItem::fromMimeData(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType))
        return std::nullopt;
    return fromJson(mime->data(mimeType));
}

void placeOver(QWidget& window, const QWidget& anchor)
{
    const QWidget* host = anchor.window();
    const QRect over = host->frameGeometry();
    const QScreen* screen = host->screen();
    const QRect room = screen ? screen->availableGeometry() : over;
    QRect placed(QPoint(), window.size());
    placed.moveCenter(over.center());
    // On a screen too small for the window its top left corner stays on it,
    // with the title bar.
    placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.left() + room.width() - placed.width())));
    placed.moveTop(std::max(room.top(), std::min(placed.top(), room.top() + room.height() - placed.height())));
    window.move(placed.topLeft());
}

void closeOnEscapeAndCtrlW(QWidget& window)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}
