/*
 * Shows a searchable list of help topics beside the page of the chosen one, and wraps the pair in
 * a window of its own. The shared state is m_selection, the id of the chosen topic: a changed
 * query or a click in the list updates it, and showSelection() then brings the page into line.
 * fillList() rebuilds the rows from the current query and marks the selected one. While it runs,
 * m_filling keeps the list's own selection signals from being taken for the user's clicks.
 */
#include "App/HelpView.h"

#include "App/HelpTopicView.h"
#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Each row carries its topic's id, so a click leads back to the topic whatever rows the search has
// left in the list.
constexpr int topicIDRole = Qt::UserRole;

WrappingLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new WrappingLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    setTextColour(label, colour);
    return label;
}

QIcon topicIcon(const QString& symbol)
{
    QIcon icon;
    // Drawn at single and double density for sharp screens. The selected form is white because a
    // selected row is filled with the accent colour, in which an accent icon would vanish.
    for (qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(symbolPixmap(symbol, accentColour(), 18, ratio), QIcon::Normal);
        icon.addPixmap(symbolPixmap(symbol, Qt::white, 18, ratio), QIcon::Selected);
    }
    return icon;
}

} // namespace

HelpView::HelpView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(820, 560);
    const QList<HelpTopic>& all = HelpContent::topics();
    // The first topic is open from the start; with no topics the selection stays empty and the
    // placeholder page shows.
    if (!all.isEmpty())
        m_selection = all.first().id;

    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("helpSidebar"));
    // The palette only names the colour; this flag is what gets it painted.
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, QColor(0xEF, 0xF1, 0xF4));
    sidebar->setPalette(sidebarPalette);
    auto* sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(10, 12, 10, 10);
    sideLayout->setSpacing(10);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search help"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(symbolIcon(QStringLiteral("magnifyingglass"), secondaryTextColour(), 16),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(30);
    sideLayout->addWidget(m_search);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("helpTopics"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(18, 18));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; outline: 0; }"
                                         "QListWidget::item { padding: 6px 6px; border-radius: 6px; color: #1F2328; }"
                                         "QListWidget::item:selected { background: %1; color: white; }"
                                         "QListWidget::item:hover:!selected { background: rgba(0, 0, 0, 14); }")
                              .arg(accentColour().name()));
    sideLayout->addWidget(m_list, 1);

    // A child of the viewport and in no layout, so it floats over the empty list. Its place must
    // therefore be set by hand, in positionNoResults().
    m_noResults = new QWidget(m_list->viewport());
    m_noResults->setObjectName(QStringLiteral("helpNoResults"));
    auto* noResultsLayout = new QVBoxLayout(m_noResults);
    noResultsLayout->setSpacing(6);
    auto* glass = new QLabel;
    glass->setAlignment(Qt::AlignHCenter);
    glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), secondaryTextColour(), 32, devicePixelRatioF()));
    noResultsLayout->addWidget(glass);
    m_noResultsTitle = plainLabel({}, fontFor(TextStyle::headline), palette().color(QPalette::WindowText));
    m_noResultsTitle->setObjectName(QStringLiteral("noResultsTitle"));
    // A long search word is cut after a few lines, whole in the tool tip, so
    // that the panel stays within the list however narrow.
    m_noResultsTitle->setMaximumLines(3);
    noResultsLayout->addWidget(m_noResultsTitle);
    noResultsLayout->addWidget(plainLabel(QStringLiteral("Check the spelling or try a new search."),
                                          fontFor(TextStyle::callout), secondaryTextColour()));
    m_noResults->hide();
    // Installed only once m_noResults exists, because eventFilter() reads it.
    m_list->viewport()->installEventFilter(this);

    m_detail = new QStackedWidget;
    m_detail->setObjectName(QStringLiteral("helpDetail"));
    m_detail->setStyleSheet(QStringLiteral("#helpDetail, #helpPage, #chooseTopic { background: white; }"));

    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("chooseTopic"));
    placeholder->setAttribute(Qt::WA_StyledBackground);
    auto* placeholderLayout = new QVBoxLayout(placeholder);
    placeholderLayout->addStretch();
    auto* question = new QLabel;
    question->setAlignment(Qt::AlignHCenter);
    question->setPixmap(
        symbolPixmap(QStringLiteral("questionmark.circle"), secondaryTextColour(), 44, devicePixelRatioF()));
    placeholderLayout->addWidget(question);
    placeholderLayout->addWidget(
        plainLabel(QStringLiteral("Choose a topic"), fontFor(TextStyle::title2), secondaryTextColour()));
    placeholderLayout->addStretch();
    // The placeholder must be added first: showSelection() switches by index, 0 for this page and
    // 1 for the scroll area.
    m_detail->addWidget(placeholder);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the view, so its texts wrap to it and no sideways scrolling is
    // needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->addWidget(m_scroll);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(separatorColour().name()));
    splitter->addWidget(sidebar);
    splitter->addWidget(m_detail);
    // Extra width goes to the page; the sidebar keeps its size when the window grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Wide enough for the longest topic title, so no title is ever cut.
    int longestTitle = 0;
    const QFontMetrics titleMetrics(m_list->font());
    for (const HelpTopic& topic : all)
        longestTitle = qMax(longestTitle, titleMetrics.horizontalAdvance(topic.title));
    const QMargins sideMargins = sideLayout->contentsMargins();
    // The item's padding, its icon, and the style's margins around icon and text.
    const int itemChrome = 2 * 6 + m_list->iconSize().width() + 36 + 2 * m_list->frameWidth();
    // Padding 12, icon 18 and 36 for the style make 66, and the side margins add 20. With no
    // frame, a longest title of 200 gives 286, while one below 144 leaves the floor of 230.
    const int sidebarWidth = qMax(230, sideMargins.left() + sideMargins.right() + itemChrome + longestTitle);
    sidebar->setMinimumWidth(sidebarWidth);
    splitter->setSizes({sidebarWidth, 750});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The list is filled and the first page built before the signals are connected, so neither
    // handler runs during construction.
    fillList();
    showSelection();

    connect(m_search, &QLineEdit::textChanged, this, &HelpView::queryChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the list also clears its selection. Without this check each keystroke in the
        // search field could wipe m_selection and lose the open topic.
        if (m_filling)
            return;
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty())
            m_selection.reset();
        else
            m_selection = selected.first()->data(topicIDRole).toString();
        showSelection();
    });
}

QString HelpView::query() const { return m_search->text(); }

// Searches the shared list, which lasts as long as the process, so the pointers returned may
// outlive this call.
QList<const HelpTopic*> HelpView::topics() const { return HelpContent::search(HelpContent::topics(), query()); }

// Keeps the chosen topic while it is among the results and otherwise moves to the first result.
// With no results the selection is left alone, so the open page stays and its row is marked again
// once the query matches it. Clearing the query does not bring back a topic that an earlier query
// replaced.
void HelpView::queryChanged()
{
    const QList<const HelpTopic*> found = topics();
    if (!found.isEmpty()) {
        const bool selectionFound = m_selection && std::any_of(found.begin(), found.end(), [&](const HelpTopic* t) {
                                        return t->id == *m_selection;
                                    });
        if (!selectionFound)
            m_selection = found.first()->id;
    }
    fillList();
    showSelection();
}

void HelpView::fillList()
{
    m_filling = true;
    m_list->clear();
    const QList<const HelpTopic*> found = topics();
    for (const HelpTopic* topic : found) {
        // Constructing the item with the list as parent appends it and gives it to the list, so
        // clear() deletes it on the next filling.
        auto* item = new QListWidgetItem(topicIcon(topic->symbol), topic->title, m_list);
        item->setData(topicIDRole, topic->id);
        item->setSizeHint(QSize(0, 32));
        if (m_selection && topic->id == *m_selection)
            item->setSelected(true);
    }
    m_filling = false;

    m_noResults->setVisible(found.isEmpty());
    if (found.isEmpty()) {
        // The text is set before the panel is placed, because the panel's height depends on how
        // this title wraps.
        m_noResultsTitle->setText(QStringLiteral("No Results for \u201C%1\u201D").arg(query()));
        positionNoResults();
    }
}

void HelpView::showSelection()
{
    // An id that no topic has is treated like no selection at all.
    const HelpTopic* topic = m_selection ? HelpContent::topic(*m_selection) : nullptr;
    if (!topic) {
        if (m_shown) {
            // takeWidget() hands the page over to the caller, who must then delete it. m_shown
            // lies inside that page, so it is cleared at the same time.
            m_scroll->takeWidget()->deleteLater();
            m_shown = nullptr;
        }
        m_detail->setCurrentIndex(0);
        return;
    }
    // Keeps the page, and with it the reader's scroll position, when a new query leaves the
    // selection as it was. The scroll area is already in front then, as the placeholder is shown
    // only while m_shown is null.
    if (m_shown && m_shown->topicID() == topic->id)
        return;
    // The topic sits at most 760 wide, centred in whatever width the detail has.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("helpPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    m_shown = new HelpTopicView(*topic);
    m_shown->setMaximumWidth(760);
    row->addStretch(0);
    // Up to 760 the topic takes the full width; in a view 1000 wide the two stretches share the
    // remaining 240, 120 on each side.
    row->addWidget(m_shown, 1);
    row->addStretch(0);
    // The old page is taken out first because setWidget() would delete it on the spot;
    // deleteLater() waits for the event loop.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(page);
    m_detail->setCurrentIndex(1);
}

void HelpView::positionNoResults()
{
    // As tall as its lines wrap at the width it is given, not at the width it
    // would take for itself.
    const QRect area = m_list->viewport()->rect();
    const int width = area.width() - 16;
    const int height = m_noResults->heightForWidth(width);
    // A third of the spare height goes above the panel: 140 tall in a list of 500, it starts 120
    // down. A panel taller than the list starts at the top, not above it.
    m_noResults->setGeometry(area.left() + 8, area.top() + qMax(0, (area.height() - height) / 3), width, height);
}

bool HelpView::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden panel is not moved, as fillList() places it afresh whenever a query finds nothing.
    // The event is only observed and goes on to the list as usual.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && m_noResults->isVisible())
        positionNoResults();
    return QWidget::eventFilter(watched, event);
}

// The window flag makes this a separate window even when it has a parent. The view is created
// without a parent and adopted by the layout below.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_view(new HelpView)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Vendrimo Help"));
    // Closing destroys the window and its view, so a pointer kept elsewhere goes stale then, and a
    // new window starts with an empty search at the first topic.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(980, 680);
    closeOnEscapeAndCtrlW(*this);
}
