/*
 * Shows the report branding form and stores each edit as it happens. Text edits, an imported logo
 * and its removal all go through edit, which updates BrandingStore, takes the returned branding as
 * the form's new state, redraws from it and then tells the owner. Import problems are kept apart
 * from the branding and shown under the logo. LogoPreview paints the stored image, and
 * SettingsWindow wraps the form in a window of its own.
 */
#include "App/BrandingSettingsView.h"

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

#include "Kit/Appearance.h"
#include "Reports/BrandingStore.h"
#include "App/LogoImport.h"
#include "Kit/ViewHelpers.h"

const QString BrandingSettingsView::unreadableImage = QStringLiteral("That file could not be read as an image.");

namespace {

QLabel* secondaryLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    // Plain text keeps Qt from guessing that a string with tags in it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(fontFor(style));
    // The palette is changed as a copy and set back, so only this label takes the secondary
    // colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    label->setPalette(palette);
    return label;
}

QLabel* sectionHeader(const QString& text)
{
    QLabel* label = secondaryLabel(text, TextStyle::callout);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

// The style is tied to the object name, because a rule without a selector would also put the
// border and background on the widgets inside the card.
QFrame* card()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("formCard"));
    frame->setStyleSheet(QStringLiteral("#formCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                             .arg(separatorColour().name()));
    return frame;
}

QLineEdit* textField(const QString& placeholder, const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(28);
    return field;
}

} // namespace

// Loads the stored branding first, builds the widgets, and fills them through showBranding before
// any signal is connected. Widgets made without a parent get one when their layout is attached to
// a parent widget, so none needs deleting here.
BrandingSettingsView::BrandingSettingsView(std::function<void()> onChange, QWidget* parent)
    : QWidget(parent)
    , onChange_(std::move(onChange))
    , branding_(BrandingStore::load())
{
    setObjectName(QStringLiteral("brandingSettings"));
    setFixedSize(480, 400);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);

    column->addWidget(sectionHeader(QStringLiteral("Shown in the footer of every report")));
    QFrame* texts = card();
    auto* form = new QFormLayout(texts);
    form->setContentsMargins(14, 12, 14, 12);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    preparedBy_ = textField(QStringLiteral("Your name"), QStringLiteral("preparedBy"));
    organisation_ = textField(QStringLiteral("Your business name"), QStringLiteral("organisation"));
    contact_ = textField(QStringLiteral("Email, phone or website"), QStringLiteral("contact"));
    form->addRow(QStringLiteral("Prepared by"), preparedBy_);
    form->addRow(QStringLiteral("Business"), organisation_);
    form->addRow(QStringLiteral("Contact"), contact_);
    column->addWidget(texts);
    QLabel* footer = secondaryLabel(
        QStringLiteral("Every report also says \"%1\".").arg(ReportBranding::creditLine), TextStyle::caption);
    footer->setObjectName(QStringLiteral("creditFooter"));
    footer->setContentsMargins(4, 0, 0, 0);
    column->addWidget(footer);

    column->addSpacing(10);
    column->addWidget(sectionHeader(QStringLiteral("Logo")));
    QFrame* logo = card();
    auto* logoColumn = new QVBoxLayout(logo);
    logoColumn->setContentsMargins(14, 12, 14, 12);
    logoColumn->setSpacing(8);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    preview_ = new LogoPreview;
    logoRow->addWidget(preview_, 0, Qt::AlignVCenter);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // Created without a caption: showBranding sets "Choose" or "Change" depending on whether there
    // is a logo.
    choose_ = new QPushButton;
    choose_->setObjectName(QStringLiteral("chooseLogo"));
    remove_ = new QPushButton(QStringLiteral("Remove logo"));
    remove_->setObjectName(QStringLiteral("removeLogo"));
    remove_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(problemColour().name()));
    actions->addWidget(choose_, 0, Qt::AlignLeft);
    actions->addWidget(remove_, 0, Qt::AlignLeft);
    QLabel* hint = secondaryLabel(
        QStringLiteral("PNG or JPEG. A wide logo on a transparent or white background works best."),
        TextStyle::caption);
    actions->addWidget(hint);
    // The stretch of 1 gives the buttons and hint all the width that the fixed-size preview
    // leaves, which the wrapped hint needs.
    logoRow->addLayout(actions, 1);
    logoColumn->addLayout(logoRow);
    problemLabel_ = new QLabel;
    problemLabel_->setObjectName(QStringLiteral("logoProblem"));
    // The panel's error text is not ours: never read it as markup.
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    problemLabel_->setFont(fontFor(TextStyle::caption));
    QPalette red = problemLabel_->palette();
    red.setColor(QPalette::WindowText, problemColour());
    problemLabel_->setPalette(red);
    // Hidden until setProblem has something to say, so an empty line takes no room in the card.
    problemLabel_->hide();
    logoColumn->addWidget(problemLabel_);
    column->addWidget(logo);
    // Takes up the spare height of the fixed-size form, so the cards stay together at the top.
    column->addStretch(1);

    showBranding();

    // textEdited fires only for the user's own typing. With textChanged, the setText calls in
    // showBranding would come back here and store again.
    connect(preparedBy_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit([&](ReportBranding& b) { b.preparedBy = text; }); });
    connect(organisation_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit([&](ReportBranding& b) { b.organisation = text; }); });
    connect(contact_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit([&](ReportBranding& b) { b.contact = text; }); });
    connect(choose_, &QPushButton::clicked, this, &BrandingSettingsView::chooseLogo);
    connect(remove_, &QPushButton::clicked, this, &BrandingSettingsView::removeLogo);
}

// The single way to change the branding. The change is passed as a function that touches one
// field, so the store, not this form's copy, supplies the others. The form is redrawn before
// onChange_ runs, so a listener that reads branding() sees the new state.
void BrandingSettingsView::edit(const std::function<void(ReportBranding&)>& change)
{
    branding_ = BrandingStore::update(change);
    showBranding();
    // The callback is optional, and calling an empty std::function would throw.
    if (onChange_)
        onChange_();
}

// Brings every widget in line with branding_. It runs once at construction and again after each
// edit, so it must be harmless to repeat.
void BrandingSettingsView::showBranding()
{
    // Only fields that differ are set, so the one being typed in keeps its cursor.
    const std::pair<QLineEdit*, const QString*> fields[] = {
        { preparedBy_, &branding_.preparedBy },
        { organisation_, &branding_.organisation },
        { contact_, &branding_.contact },
    };
    for (const auto& [field, value] : fields) {
        if (field->text() != *value)
            field->setText(*value);
    }
    const bool hasLogo = branding_.logoPNG.has_value();
    choose_->setText(hasLogo ? QStringLiteral("Change logo\u2026") : QStringLiteral("Choose logo\u2026"));
    // With no logo there is nothing to remove, so the button disappears instead of being disabled.
    remove_->setVisible(hasLogo);
    preview_->setLogo(branding_.logoPNG);
}

// Sets or clears the problem; no value empties the label and hides it, so problem() and the
// visible text agree.
void BrandingSettingsView::setProblem(std::optional<QString> problem)
{
    problem_ = std::move(problem);
    problemLabel_->setText(problem_.value_or(QString()));
    problemLabel_->setVisible(problem_.has_value());
}

// Opens the panel and returns at once; the choice arrives later through fileSelected. Cancelling
// sends no such signal, so the logo and any shown problem stay as they were.
void BrandingSettingsView::chooseLogo()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a logo"));
    dialog->setObjectName(QStringLiteral("logoPanel"));
    // The dialog frees itself after closing, so no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // The filter follows the image formats this Qt installation can read: png and jpg become
    // "Images (*.png *.jpg)". "All files" still lets the user pick anything, so importLogo has to
    // cope with files that are not images.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    dialog->setNameFilters({ QStringLiteral("Images (%1)").arg(patterns.join(u' ')), QStringLiteral("All files (*)") });
    connect(dialog, &QFileDialog::fileSelected, this, &BrandingSettingsView::importLogo);
    dialog->open();
}

void BrandingSettingsView::importLogo(const QString& path)
{
    // Stays empty if the file cannot be read or if its bytes cannot be turned into a PNG; both
    // cases end in the same message.
    std::optional<QByteArray> png;
    if (const auto bytes = LogoImport::readImageFile(path))
        png = LogoImport::pngData(*bytes, LogoImport::maxDimension);
    if (!png) {
        // Returning here leaves the stored logo untouched and onChange_ uncalled.
        setProblem(unreadableImage);
        return;
    }
    // A message from an earlier failed attempt must not remain beside a logo that worked.
    setProblem(std::nullopt);
    edit([&](ReportBranding& b) { b.logoPNG = *png; });
}

void BrandingSettingsView::removeLogo()
{
    // Resets the optional instead of storing empty bytes, because has_value is what decides
    // whether a logo exists.
    edit([](ReportBranding& b) { b.logoPNG.reset(); });
}

LogoPreview::LogoPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("logoPreview"));
    setFixedSize(152, 72);
}

void LogoPreview::setLogo(const std::optional<QByteArray>& png)
{
    // Bytes that do not decode as PNG give a null image, which is treated just like no logo in the
    // accessible name and in painting.
    image_ = png ? QImage::fromData(*png, "PNG") : QImage();
    setAccessibleName(image_.isNull() ? QStringLiteral("No logo") : QStringLiteral("Logo"));
    update();
}

// Draws one of two states: an unfilled outline with a caption, or a white card with the logo
// centred on it.
void LogoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A pen one unit wide is centred on its path, so the half-unit inset puts the outline on whole
    // pixels and inside the widget: 152 by 72 becomes 151 by 71.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    if (image_.isNull()) {
        painter.setPen(QPen(separatorColour(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.setPen(secondaryTextColour());
        painter.setFont(fontFor(TextStyle::caption));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No logo"));
        return;
    }
    // The fill comes before the outline and the image, since it would cover either of them.
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(separatorColour(), 1));
    painter.drawPath(shape);
    // A margin of 6 on every side leaves 140 by 60 for the logo.
    const QRectF room = QRectF(rect()).adjusted(6, 6, -6, -6);
    QSizeF size = image_.size();
    // Fits the logo inside the room without distortion: 800 by 200 becomes 140 by 35 and is drawn
    // from (6, 18.5). Small logos are enlarged too, so 20 by 20 becomes 60 by 60.
    size.scale(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(),
        size.height());
    painter.drawImage(target, image_);
}

// The form is made without a change callback or parent; adding it to the layout makes this window
// its owner.
SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , form_(new BrandingSettingsView)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    // Closing deletes the window and its form, so it must be created with new, and pointers from
    // form() end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // Ties the window to the form's fixed size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
