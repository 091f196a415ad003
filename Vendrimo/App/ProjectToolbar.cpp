#include "App/ProjectToolbar.h"

#include "Kit/Appearance.h"
#include "Kit/ElidedLabel.h"
#include "Kit/FocusRing.h"
#include "Kit/ViewHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Room enough for the overflow button to read as a button, not a sliver.
// Built on the application's style by name: a proxy left to itself takes the
// desktop's, and the toolbar would be drawn unlike every other control.
class ToolbarStyle : public QProxyStyle {
public:
    explicit ToolbarStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) { setParent(owner); }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ToolBarExtensionExtent)
            return 26;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Nine segments, padded less on a narrow window.
constexpr int roomyPadding = 7;
constexpr int compactPadding = 3;

QString modeControlStyle(bool compact)
{
    return QStringLiteral(
               "#modeControl { background: #E7E9EC; border-radius: 7px; }"
               "#modeControl QToolButton { border: 1px solid transparent; background: transparent; color: #374151;"
               "  padding: 2px %1px; border-radius: 5px; }"
               "#modeControl QToolButton:hover:!checked { background: rgba(31, 35, 40, 0.06); }"
               "#modeControl QToolButton:checked { background: white; color: #111827; border-color: #D1D5DB; }"
               "#modeControl QToolButton::menu-indicator { image: none; width: 0; }")
               .arg(compact ? compactPadding : roomyPadding)
           + focusRingRule(QStringLiteral("#modeControl QToolButton"));
}

// "More" names the mode shown when that mode is one of its entries, so the
// row always says which view is on.
QString moreModesText(ProjectViewMode mode, bool folded)
{
    return folded ? title(mode) + QStringLiteral(" \u25BE") : QStringLiteral("More");
}

// The project's name keeps this much (its whole width, when less) once the
// toolbar's entries have folded away; below it the mode control folds its
// last segments into "More".
constexpr int nameFloor = 160;

} // namespace

ProjectToolbar::ProjectToolbar(bool hasProject, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);

    // The project's name stands where a window's title would.
    m_name = new ElidedLabel(QString());
    m_name->setObjectName(QStringLiteral("projectName"));
    QFont nameFont = fontFor(TextStyle::title3);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setMaximumWidth(260);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_name, 0, Qt::AlignVCenter);

    // The mode control: one segment per mode, the chosen one raised.
    m_modeControl = new QWidget;
    m_modeControl->setObjectName(QStringLiteral("modeControl"));
    m_modeControl->setAccessibleName(QStringLiteral("View"));
    // The segments never shrink: the last of them fold into "More", as the
    // toolbar beside them folds into its menu.
    m_modeControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_modeControl->setAttribute(Qt::WA_StyledBackground);
    m_modeControl->setStyleSheet(modeControlStyle(false));
    auto* segments = new QHBoxLayout(m_modeControl);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(1);
    m_modeButtons = new QButtonGroup(this);
    m_modeButtons->setExclusive(true);
    for (ProjectViewMode mode : allProjectViewModes) {
        auto* segment = new QToolButton;
        segment->setText(title(mode));
        const int number = static_cast<int>(m_modeButtons->buttons().size()) + 1;
        segment->setToolTip(plainToolTip(
            title(mode) + QStringLiteral(" (")
            + QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number)).toString(QKeySequence::NativeText)
            + u')'));
        segment->setCheckable(true);
        segment->setChecked(mode == m_mode);
        segment->setFocusPolicy(Qt::TabFocus);
        m_modeButtons->addButton(segment, static_cast<int>(mode));
        segments->addWidget(segment);
    }
    connect(m_modeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { emit modeChosen(static_cast<ProjectViewMode>(id)); });
    // Where the segments do not all fit beside the name, the last ones are
    // entries of this menu.
    m_moreModes = new QToolButton;
    m_moreModes->setObjectName(QStringLiteral("moreModes"));
    m_moreModes->setText(QStringLiteral("More"));
    m_moreModes->setToolTip(QStringLiteral("More views"));
    m_moreModes->setCheckable(true);
    m_moreModes->setFocusPolicy(Qt::TabFocus);
    m_moreModes->setPopupMode(QToolButton::InstantPopup);
    m_moreModes->setMenu(new QMenu(m_moreModes));
    m_moreModes->hide();
    connect(m_moreModes, &QToolButton::toggled, this, &ProjectToolbar::showModeInMore);
    segments->addWidget(m_moreModes);
    row->addWidget(m_modeControl, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("projectActions"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setMovable(false);
    m_toolbar->setStyle(new ToolbarStyle(m_toolbar));
    m_toolbar->setFloatable(false);
    // An empty first item: Qt's toolbar keeps its first item whatever the
    // room, and every entry must be able to fold behind the overflow button.
    auto* lead = new QWidget;
    lead->setFixedWidth(0);
    m_toolbar->addWidget(lead);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { border: none; background: transparent; spacing: 2px; }"
                       "QToolButton { border: none; border-radius: 6px; padding: 4px 7px; color: #1F2328; }"
                       "QToolButton:hover { background: rgba(31, 35, 40, 0.07); }"
                       "QToolButton:disabled { color: #9CA3AF; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"
                       // The entries that do not fit fold behind this button.
                       "QToolBarExtension { qproperty-icon: url(:/icons/chevron.right.2.svg); padding: 4px; }"));
    // The toolbar shows the plain name; the menu bar, which holds the same
    // entries, names them as menus do, with a mnemonic and an ellipsis where
    // a window opens.
    const auto entry = [this](const QString& name, const QString& menuText, const QString& symbol) {
        QIcon icon = symbolIcon(symbol, QColor(0x37, 0x41, 0x51), 16);
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(symbolPixmap(symbol, QColor(0xB8, 0xBE, 0xC6), 16, ratio), QIcon::Disabled);
        QAction* action = m_toolbar->addAction(icon, menuText);
        action->setIconText(name);
        action->setToolTip(plainToolTip(name));
        return action;
    };
    connect(entry(QStringLiteral("People"), QStringLiteral("&People\u2026"), QStringLiteral("person.2")),
            &QAction::triggered, this, &ProjectToolbar::peopleChosen);
    connect(entry(QStringLiteral("Import"), QStringLiteral("&Import\u2026"), QStringLiteral("square.and.arrow.down")),
            &QAction::triggered, this, &ProjectToolbar::importChosen);
    QAction* exportTickets = entry(QStringLiteral("Export tickets"), QStringLiteral("E&xport tickets"),
                                   QStringLiteral("square.and.arrow.up"));
    auto* exportMenu = new QMenu(this);
    m_excelExport = exportMenu->addAction(QStringLiteral("Excel spreadsheet (.xlsx)"));
    connect(m_excelExport, &QAction::triggered, this, &ProjectToolbar::excelExportChosen);
    m_csvExport = exportMenu->addAction(QStringLiteral("CSV to import again (.csv)"));
    connect(m_csvExport, &QAction::triggered, this, &ProjectToolbar::csvExportChosen);
    exportTickets->setMenu(exportMenu);
    if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(exportTickets)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_projectSetupEntry = entry(QStringLiteral("Project setup"), QStringLiteral("Project &setup\u2026"),
                                QStringLiteral("person.crop.rectangle"));
    m_projectSetupEntry->setEnabled(hasProject);
    connect(m_projectSetupEntry, &QAction::triggered, this, &ProjectToolbar::projectSetupChosen);
    QAction* devPacks =
        entry(QStringLiteral("Dev packs"), QStringLiteral("&Dev packs\u2026"), QStringLiteral("paperplane"));
    devPacks->setEnabled(hasProject);
    connect(devPacks, &QAction::triggered, this, &ProjectToolbar::devPacksChosen);
    QAction* reports =
        entry(QStringLiteral("Reports"), QStringLiteral("&Reports\u2026"), QStringLiteral("doc.richtext"));
    reports->setEnabled(hasProject);
    connect(reports, &QAction::triggered, this, &ProjectToolbar::reportsChosen);
    row->addWidget(m_toolbar, 0, Qt::AlignVCenter);
    m_toolbar->ensurePolished();
    m_toolbarTextWidth = m_toolbar->sizeHint().width();

    // Ctrl+1 to Ctrl+9: whichever part of the main window has the focus.
    auto* modes = new QActionGroup(this);
    for (std::size_t i = 0; i < allProjectViewModes.size(); ++i) {
        const ProjectViewMode mode = allProjectViewModes[i];
        auto* action = new QAction(title(mode), modes);
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(true);
        action->setChecked(mode == m_mode);
        connect(action, &QAction::triggered, this, [this, mode] { emit modeChosen(mode); });
        addAction(action);
        m_modeShortcuts[i] = action;
    }
}

void ProjectToolbar::fit(int windowWidth)
{
    // The row's margins and the spacing around the mode control and the stretch.
    const int room = windowWidth - 12 - 8 - 3 * 8;
    const int name = std::min(m_name->sizeHint().width(), m_name->maximumWidth());
    const int floor = std::min(name, nameFloor);
    const int toolbarLeast = m_toolbar->minimumSizeHint().width();
    // The mode control with its first `shown` segments, and "More" when any is
    // left out; the segments are measured in the padding they have now.
    const int segmentCount = int(allProjectViewModes.size());
    const int paddingNow = m_compactModes ? compactPadding : roomyPadding;
    const auto modesWidth = [&](int shown, bool compact) {
        const int padding = compact ? compactPadding : roomyPadding;
        const bool more = shown < segmentCount;
        int total = 2 + 2 + (shown + (more ? 1 : 0) - 1);
        for (int i = 0; i < shown; ++i)
            total += m_modeButtons->button(i)->sizeHint().width() + 2 * (padding - paddingNow);
        if (more) {
            const QFontMetrics metrics = m_moreModes->fontMetrics();
            total += m_moreModes->sizeHint().width() - metrics.horizontalAdvance(m_moreModes->text())
                     + metrics.horizontalAdvance(moreModesText(m_mode, static_cast<int>(m_mode) >= shown))
                     + 2 * (padding - paddingNow);
        }
        return total;
    };
    // The segments give up their padding before a label of theirs is cut, and
    // the last ones fold into "More" before the name is cut below its floor.
    const bool compact = room < modesWidth(segmentCount, false) + name + toolbarLeast;
    int shown = segmentCount;
    if (compact)
        while (shown > 1 && modesWidth(shown, true) + floor + toolbarLeast > room)
            --shown;
    const int modes = modesWidth(shown, compact);
    // The window may narrow down to one segment and "More": it fits the rest
    // as it is resized.
    m_modeControl->setMinimumWidth(modesWidth(1, true));
    if (compact != m_compactModes) {
        m_compactModes = compact;
        m_modeControl->setStyleSheet(modeControlStyle(compact));
    }
    showModeSegments(shown);
    // Where the names of the entries would crowd out the project's name, the
    // entries show their symbols alone (their names then come up on hover).
    m_toolbar->setToolButtonStyle(room >= modes + name + m_toolbarTextWidth ? Qt::ToolButtonTextBesideIcon
                                                                            : Qt::ToolButtonIconOnly);
    // The project's name before the entries: they fold into the toolbar's
    // overflow menu first, and the toolbar gets no more than the name leaves
    // (else the row's layout would cut both alike).
    // Measured in the style just set: the buttons only ask to be measured
    // again on the next turn of the event loop.
    m_toolbar->layout()->invalidate();
    const int least = m_toolbar->minimumSizeHint().width();
    const int nameRoom = std::clamp(room - modes - least, floor, name);
    m_name->setMinimumWidth(nameRoom);
    m_toolbar->setMaximumWidth(std::max(least, room - modes - nameRoom));
}

void ProjectToolbar::showModeSegments(int shown)
{
    QMenu* menu = m_moreModes->menu();
    menu->clear();
    for (int i = 0; i < int(allProjectViewModes.size()); ++i) {
        const bool visible = i < shown;
        QAbstractButton* segment = m_modeButtons->button(i);
        if (segment->isHidden() == visible)
            segment->setVisible(visible);
        if (!visible && m_modeShortcuts[std::size_t(i)])
            menu->addAction(m_modeShortcuts[std::size_t(i)]);
    }
    const bool more = shown < int(allProjectViewModes.size());
    if (m_moreModes->isHidden() == more)
        m_moreModes->setVisible(more);
    showModeInMore();
}

void ProjectToolbar::showModeInMore()
{
    const QSignalBlocker quiet(m_moreModes);
    const bool folded = m_modeButtons->button(static_cast<int>(m_mode))->isHidden();
    m_moreModes->setChecked(folded);
    m_moreModes->setText(moreModesText(m_mode, folded));
}

void ProjectToolbar::setName(const QString& name) { m_name->setText(name); }

void ProjectToolbar::showMode(ProjectViewMode mode)
{
    m_mode = mode;
    if (QAbstractButton* segment = m_modeButtons->button(static_cast<int>(mode)))
        segment->setChecked(true);
}

QAbstractButton* ProjectToolbar::modeButton(ProjectViewMode mode) const
{
    return m_modeButtons->button(static_cast<int>(mode));
}

QAction* ProjectToolbar::modeShortcut(ProjectViewMode mode) const
{
    return m_modeShortcuts[static_cast<std::size_t>(mode)];
}

void ProjectToolbar::addCommandsTo(QMenu& menu) const
{
    for (QAction* entry : m_toolbar->actions())
        if (!qobject_cast<QWidgetAction*>(entry))
            menu.addAction(entry);
    menu.addSeparator();
    for (QAction* mode : m_modeShortcuts)
        menu.addAction(mode);
}

QAction* ProjectToolbar::toolbarAction(const QString& text) const
{
    for (QAction* action : m_toolbar->actions())
        if (action->iconText() == text)
            return action;
    return nullptr;
}
