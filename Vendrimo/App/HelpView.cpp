#include "App/HelpView.h"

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

#include "Kit/Appearance.h"
#include "App/HelpTopicView.h"
#include "Kit/ViewHelpers.h"

namespace {

constexpr int topicIdRole = Qt::UserRole;

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QIcon topicIcon(const QString& symbol)
{
    QIcon icon;
    for (qreal ratio : { 1.0, 2.0 }) {
        icon.addPixmap(symbolPixmap(symbol, accentColour(), 18, ratio), QIcon::Normal);
        icon.addPixmap(symbolPixmap(symbol, Qt::white, 18, ratio), QIcon::Selected);
    }
    return icon;
}

} // namespace

HelpView::HelpView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(820, 560);
    const QList<HelpTopic>& all = HelpContent::topics();
    if (!all.isEmpty())
        selection_ = all.first().id;

    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("helpSidebar"));
    sidebar->setMinimumWidth(200);
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, QColor(0xEF, 0xF1, 0xF4));
    sidebar->setPalette(sidebarPalette);
    auto* sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(10, 12, 10, 10);
    sideLayout->setSpacing(10);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("helpSearch"));
    search_->setPlaceholderText(QStringLiteral("Search help"));
    search_->setClearButtonEnabled(true);
    search_->addAction(symbolIcon(QStringLiteral("magnifyingglass"), secondaryTextColour(), 16),
        QLineEdit::LeadingPosition);
    search_->setMinimumHeight(30);
    sideLayout->addWidget(search_);

    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("helpTopics"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(18, 18));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; outline: 0; }"
        "QListWidget::item { padding: 6px 6px; border-radius: 6px; color: #1F2328; }"
        "QListWidget::item:selected { background: %1; color: white; }"
        "QListWidget::item:hover:!selected { background: rgba(0, 0, 0, 14); }")
                             .arg(accentColour().name()));
    sideLayout->addWidget(list_, 1);

    noResults_ = new QWidget(list_->viewport());
    noResults_->setObjectName(QStringLiteral("helpNoResults"));
    auto* noResultsLayout = new QVBoxLayout(noResults_);
    noResultsLayout->setSpacing(6);
    auto* glass = new QLabel;
    glass->setAlignment(Qt::AlignHCenter);
    glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), secondaryTextColour(), 32, devicePixelRatioF()));
    noResultsLayout->addWidget(glass);
    noResultsTitle_ = plainLabel({}, fontFor(TextStyle::headline), palette().color(QPalette::WindowText));
    noResultsTitle_->setObjectName(QStringLiteral("noResultsTitle"));
    noResultsLayout->addWidget(noResultsTitle_);
    noResultsLayout->addWidget(plainLabel(QStringLiteral("Check the spelling or try a new search."),
        fontFor(TextStyle::callout), secondaryTextColour()));
    noResults_->hide();
    list_->viewport()->installEventFilter(this);

    detail_ = new QStackedWidget;
    detail_->setObjectName(QStringLiteral("helpDetail"));
    detail_->setStyleSheet(QStringLiteral("#helpDetail, #helpPage, #chooseTopic { background: white; }"));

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
    detail_->addWidget(placeholder);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detail_->addWidget(scroll_);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(separatorColour().name()));
    splitter->addWidget(sidebar);
    splitter->addWidget(detail_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 230, 750 });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    fillList();
    showSelection();

    connect(search_, &QLineEdit::textChanged, this, &HelpView::queryChanged);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (filling_)
            return;
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        if (selected.isEmpty())
            selection_.reset();
        else
            selection_ = selected.first()->data(topicIdRole).toString();
        showSelection();
    });
}

QString HelpView::query() const { return search_->text(); }

QList<const HelpTopic*> HelpView::topics() const
{
    return HelpContent::search(HelpContent::topics(), query());
}

void HelpView::queryChanged()
{
    const QList<const HelpTopic*> found = topics();
    if (!found.isEmpty()) {
        const bool selectionFound = selection_
            && std::any_of(found.begin(), found.end(), [&](const HelpTopic* t) { return t->id == *selection_; });
        if (!selectionFound)
            selection_ = found.first()->id;
    }
    fillList();
    showSelection();
}

void HelpView::fillList()
{
    filling_ = true;
    list_->clear();
    const QList<const HelpTopic*> found = topics();
    for (const HelpTopic* topic : found) {
        auto* item = new QListWidgetItem(topicIcon(topic->symbol), topic->title, list_);
        item->setData(topicIdRole, topic->id);
        item->setSizeHint(QSize(0, 32));
        if (selection_ && topic->id == *selection_)
            item->setSelected(true);
    }
    filling_ = false;

    noResults_->setVisible(found.isEmpty());
    if (found.isEmpty()) {
        noResultsTitle_->setText(QStringLiteral("No Results for \u201C%1\u201D").arg(query()));
        positionNoResults();
    }
}

void HelpView::showSelection()
{
    const HelpTopic* topic = selection_ ? HelpContent::topic(*selection_) : nullptr;
    if (!topic) {
        if (shown_) {
            scroll_->takeWidget()->deleteLater();
            shown_ = nullptr;
        }
        detail_->setCurrentIndex(0);
        return;
    }
    if (shown_ && shown_->topicId() == topic->id)
        return;
    // The topic sits at most 760 wide, centred in whatever width the detail has.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("helpPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    shown_ = new HelpTopicView(*topic);
    shown_->setMaximumWidth(760);
    row->addStretch(0);
    row->addWidget(shown_, 1);
    row->addStretch(0);
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(page);
    detail_->setCurrentIndex(1);
}

void HelpView::positionNoResults()
{
    const QRect area = list_->viewport()->rect();
    const int height = noResults_->sizeHint().height();
    noResults_->setGeometry(area.left() + 8, area.top() + qMax(0, (area.height() - height) / 3),
        area.width() - 16, height);
}

bool HelpView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize && noResults_->isVisible())
        positionNoResults();
    return QWidget::eventFilter(watched, event);
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , view_(new HelpView)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Vendrimo Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(980, 680);
}
