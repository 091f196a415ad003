/*
 * Shows and edits the texts and the logo that go into reports. A typed text, an imported logo and
 * a removal all end in edit(), which hands a small change to BrandingStore, takes back the
 * resulting branding and has showBranding() bring the widgets into line with it. An import that
 * fails stops before edit() and leaves its reason below the logo buttons, while a failed save goes
 * to the error alert. LogoPreview paints the PNG, and SettingsWindow puts the form in a window of
 * its own.
 */
#include "Reports/BrandingSettingsView.h"

#include "Kit/Appearance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/Text.h"
#include "Reports/BrandingStore.h"
#include "Reports/LogoImport.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

const QString BrandingSettingsView::unreadableImage = QStringLiteral("That file could not be read as an image.");

namespace {

QLineEdit* textField(const QString& placeholder, const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(28);
    // The pointer is not kept, as FieldBound::of() finds the bound from the field. The constructor
    // and showBranding() use that result without a null check, so each text field of the form must
    // be made here.
    new FieldBound(field);
    return field;
}

} // namespace

BrandingSettingsView::BrandingSettingsView(std::function<void()> onChange, QWidget* parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_branding(BrandingStore::load())
{
    setObjectName(QStringLiteral("brandingSettings"));
    setFixedSize(480, 400);
    m_errorAlert = new ErrorAlert(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);

    column->addWidget(sectionHeader(QStringLiteral("Shown in the footer of every report")));
    QFrame* texts = formCard();
    auto* form = new QFormLayout(texts);
    form->setContentsMargins(14, 12, 14, 12);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_preparedBy = textField(QStringLiteral("Your name"), QStringLiteral("preparedBy"));
    m_organisation = textField(QStringLiteral("Your business name"), QStringLiteral("organisation"));
    m_contact = textField(QStringLiteral("Email, phone or website"), QStringLiteral("contact"));
    form->addRow(QStringLiteral("Prepared by"), m_preparedBy);
    // The empty label puts the caption in the field column, right below its field.
    form->addRow(QString(), FieldBound::of(m_preparedBy)->caption());
    form->addRow(QStringLiteral("Business"), m_organisation);
    form->addRow(QString(), FieldBound::of(m_organisation)->caption());
    form->addRow(QStringLiteral("Contact"), m_contact);
    form->addRow(QString(), FieldBound::of(m_contact)->caption());
    column->addWidget(texts);
    QLabel* footer = secondaryLabel(QStringLiteral("Every report also says \"%1\".").arg(ReportBranding::creditLine),
                                    TextStyle::caption);
    footer->setObjectName(QStringLiteral("creditFooter"));
    footer->setContentsMargins(4, 0, 0, 0);
    column->addWidget(footer);

    column->addSpacing(10);
    column->addWidget(sectionHeader(QStringLiteral("Logo")));
    QFrame* logo = formCard();
    auto* logoColumn = new QVBoxLayout(logo);
    logoColumn->setContentsMargins(14, 12, 14, 12);
    logoColumn->setSpacing(8);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    m_preview = new LogoPreview;
    logoRow->addWidget(m_preview, 0, Qt::AlignVCenter);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // Made without a text: showBranding() sets it, as it depends on whether there is a logo.
    m_choose = new QPushButton;
    m_choose->setObjectName(QStringLiteral("chooseLogo"));
    m_remove = new QPushButton(QStringLiteral("Remove logo"));
    m_remove->setObjectName(QStringLiteral("removeLogo"));
    styleAsDestructive(m_remove);
    // Tab still reaches the buttons, but a click does not take the keyboard focus away from a text
    // field.
    for (QPushButton* button : {m_choose, m_remove})
        button->setFocusPolicy(Qt::TabFocus);
    actions->addWidget(m_choose, 0, Qt::AlignLeft);
    actions->addWidget(m_remove, 0, Qt::AlignLeft);
    QLabel* hint =
        secondaryLabel(QStringLiteral("PNG or JPEG. A wide logo on a transparent or white background works best."),
                       TextStyle::caption);
    actions->addWidget(hint);
    logoRow->addLayout(actions, 1);
    logoColumn->addLayout(logoRow);
    // The panel's error text is not ours: never read it as markup.
    m_problemLabel = new WrappingLabel;
    m_problemLabel->setObjectName(QStringLiteral("logoProblem"));
    m_problemLabel->setFont(fontFor(TextStyle::caption));
    setTextColour(m_problemLabel, problemColour());
    // A hidden widget takes no room in its layout. When a problem is shown, the card grows into
    // the stretch added below it, as the form's own size is fixed.
    m_problemLabel->hide();
    logoColumn->addWidget(m_problemLabel);
    column->addWidget(logo);
    column->addStretch(1);

    // Must come after all widgets are made, since it writes to the fields, both buttons and the
    // preview without null checks.
    showBranding();
    // The form shows the empty branding then, and each edit says it was not
    // saved; this says why, before the first.
    if (const auto setAside = BrandingStore::setAside())
        m_errorAlert->show(*setAside);

    // In Qt, textEdited reports the user's typing and not setText(). With textChanged, filling a
    // field from the store could count as an edit and be saved again.
    connect(m_preparedBy, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](ReportBranding& b) { b.preparedBy = text; }); });
    connect(m_organisation, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](ReportBranding& b) { b.organisation = text; }); });
    connect(m_contact, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](ReportBranding& b) { b.contact = text; }); });
    connect(m_choose, &QPushButton::clicked, this, &BrandingSettingsView::chooseLogo);
    connect(m_remove, &QPushButton::clicked, this, &BrandingSettingsView::removeLogo);
}

// The change may hold references to the caller's locals, such as the text of a signal, so it must
// be run before this returns and never stored.
void BrandingSettingsView::edit(const std::function<void(ReportBranding&)>& change)
{
    BrandingStore::Update update = BrandingStore::update(change);
    m_branding = std::move(update.branding);
    showBranding();
    // The callback runs only after a save that worked. It is tested first because it is empty by
    // default, and calling an empty std::function throws.
    if (update.failure)
        m_errorAlert->show(*update.failure);
    else if (m_onChange)
        m_onChange();
}

void BrandingSettingsView::showBranding()
{
    // Only fields that differ are set, so the one being typed in keeps its
    // cursor. A text longer than a field holds shows cut, read only.
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {m_preparedBy, &m_branding.preparedBy},
        {m_organisation, &m_branding.organisation},
        {m_contact, &m_branding.contact},
    };
    for (const auto& [field, value] : fields) {
        FieldBound* bound = FieldBound::of(field);
        // Compared with the part that fits and not with the whole value: a value longer than the
        // capacity would otherwise differ on every call and be set again each time.
        if (field->text() != Text::shownPart(*value, bound->capacity()))
            bound->show(*value);
    }
    const bool hasLogo = m_branding.logoPNG.has_value();
    m_choose->setText(hasLogo ? QStringLiteral("Change logo\u2026") : QStringLiteral("Choose logo\u2026"));
    m_remove->setVisible(hasLogo);
    m_preview->setLogo(m_branding.logoPNG);
}

// No problem clears the text and hides the label, so problem() and the label stay in step.
void BrandingSettingsView::setProblem(std::optional<QString> problem)
{
    m_problem = std::move(problem);
    m_problemLabel->setText(m_problem.value_or(QString()));
    m_problemLabel->setVisible(m_problem.has_value());
}

void BrandingSettingsView::chooseLogo()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a logo"));
    dialog->setObjectName(QStringLiteral("logoPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    QStringList patterns;
    // Builds one filter from the formats this Qt installation can read, such as "Images (*.jpg
    // *.png)". The "All files" filter lets other files through, which importLogo() has to cope
    // with.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    dialog->setNameFilters({QStringLiteral("Images (%1)").arg(patterns.join(u' ')), QStringLiteral("All files (*)")});
    connect(dialog, &QFileDialog::fileSelected, this, &BrandingSettingsView::importLogo);
    // open() returns at once, so the choice arrives later through fileSelected; cancelling sends
    // no such signal and leaves the logo as it is. The dialog deletes itself on closing, and each
    // call makes a new one.
    dialog->open();
}

void BrandingSettingsView::importLogo(const QString& path)
{
    std::optional<QByteArray> png;
    // There are three ways out: a refusal text is shown as it is, an empty png gets the general
    // message, and only a filled png is stored. If readImageFile() returns nothing, png simply
    // stays empty.
    if (const std::optional<QString> refusal = refusalOf(
            [&] {
                if (const auto bytes = LogoImport::readImageFile(path))
                    png = LogoImport::pngData(*bytes, LogoImport::maxDimension);
            },
            ResourceError::outOfMemoryReadingFile())) {
        setProblem(*refusal);
        return;
    }
    if (!png) {
        setProblem(unreadableImage);
        return;
    }
    // Clears the message of an earlier failed import, which no longer applies.
    setProblem(std::nullopt);
    edit([&](ReportBranding& b) { b.logoPNG = *png; });
}

void BrandingSettingsView::removeLogo()
{
    edit([](ReportBranding& b) { b.logoPNG.reset(); });
}

LogoPreview::LogoPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logoPreview"));
    setFixedSize(152, 72);
}

void LogoPreview::setLogo(const std::optional<QByteArray>& png)
{
    // Data that cannot be decoded as PNG gives a null image, which is then named and painted just
    // like a missing logo.
    m_image = png ? QImage::fromData(*png, "PNG") : QImage();
    setAccessibleName(m_image.isNull() ? QStringLiteral("No logo") : QStringLiteral("Logo"));
    update();
}

void LogoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the outline on whole
    // pixels inside the widget: 152 by 72 becomes a frame from 0.5 to 151.5 and 71.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    if (m_image.isNull()) {
        painter.setPen(QPen(separatorColour(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.setPen(secondaryTextColour());
        painter.setFont(fontFor(TextStyle::caption));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No logo"));
        return;
    }
    // Filled before the image is drawn, so the transparent parts of a logo show white.
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(separatorColour(), 1));
    painter.drawPath(shape);
    const QRectF room = QRectF(rect()).adjusted(6, 6, -6, -6);
    QSizeF size = m_image.size();
    // The largest size that fits without distortion, also for small images, which are scaled up.
    // The room is 140 by 60, so a 600 by 200 logo becomes 140 by about 46.7 and is centred at 76,
    // 36.
    size.scale(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, m_image);
}

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_form(new BrandingSettingsView)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    // The window must be created with new, and pointers to it or its form are invalid once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form was made without a parent; adding it to the layout gives it to this window, which
    // then deletes it.
    layout->addWidget(m_form);
    // Ties the window to the layout's size hint, so it follows the form's fixed size and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    closeOnEscapeAndCtrlW(*this);
}
