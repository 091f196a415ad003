/*
 * Shows a project's two recipients in titled boxes of text fields and, on Save, passes the five
 * texts to the board service. The constructor makes each field before the box that holds it,
 * because recipientBox() needs the bound that field() attaches. save() finds the project again by
 * its id and ends in one of three ways: rejected when the project is gone, left open with the
 * refusal shown, or accepted.
 */
#include "Reports/ProjectSetupSheet.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bound is not returned: recipientBox() gets it back from the edit through FieldBound::of. A
// field for a box therefore has to be made here, not with a bare QLineEdit.
QLineEdit* field(const QString& objectName, const QString& text, const QString& prompt)
{
    // A text longer than the field holds shows cut, read only; Save keeps it whole.
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(prompt);
    (new FieldBound(edit))->show(text);
    return edit;
}

// A titled box: the symbol and title above a framed form of the fields.
QWidget* recipientBox(const QString& title, const QString& symbol,
                      const std::initializer_list<std::pair<QString, QLineEdit*>>& rows)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon(symbol, QColor(0x37, 0x41, 0x51), 16).pixmap(QSize(16, 16)));
    header->addWidget(icon);
    auto* name = new QLabel(title);
    // Plain text keeps a title that looks like markup from being rendered as markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(fontFor(TextStyle::headline));
    header->addWidget(name);
    header->addStretch(1);
    layout->addLayout(header);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(frame);
    form->setContentsMargins(10, 10, 10, 10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Each field takes two form rows, itself and its caption, so the three client fields make six
    // rows.
    for (const auto& [label, edit] : rows) {
        auto* text = new QLabel(label);
        text->setTextFormat(Qt::PlainText);
        text->setBuddy(edit);
        // The fields of both boxes start at one edge, whichever labels a box holds.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("Company")));
        form->addRow(text, edit);
        // The empty label puts the caption in the field column, right under its field.
        form->addRow(QString(), FieldBound::of(edit)->caption());
    }
    layout->addWidget(frame);
    return box;
}

} // namespace

ProjectSetupSheet::ProjectSetupSheet(ModelContext& context, const Project& project, QWidget* parent)
    : Sheet(parent), m_context(context), m_projectID(project.id())
{
    setObjectName(QStringLiteral("projectSetupSheet"));
    setWindowTitle(QStringLiteral("Project setup"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    QLabel* title = pageTitle(QStringLiteral("Project setup"));
    layout->addWidget(title);
    layout->addWidget(secondaryLabel(
        QStringLiteral(
            "Who this project's reports are for. Who prepared them is set once for all projects, in Settings."),
        TextStyle::callout));

    // The fields start without a parent; adding them to a box's form hands them to the widgets of
    // this sheet, which then own them.
    m_clientName = field(QStringLiteral("clientName"), project.clientName(), QStringLiteral("Contact person"));
    m_clientCompany = field(QStringLiteral("clientCompany"), project.clientCompany(), QStringLiteral("Optional"));
    m_clientEmail = field(QStringLiteral("clientEmail"), project.clientEmail(), QStringLiteral("jane@client.example"));
    layout->addWidget(recipientBox(QStringLiteral("Client"), QStringLiteral("person.crop.rectangle"),
                                   {{QStringLiteral("Name"), m_clientName},
                                    {QStringLiteral("Company"), m_clientCompany},
                                    {QStringLiteral("Email"), m_clientEmail}}));
    layout->addWidget(secondaryLabel(
        QStringLiteral("Client reports are addressed to the client and emailed to this address."), TextStyle::caption));

    m_internalName = field(QStringLiteral("internalName"), project.internalName(),
                           QStringLiteral("For example your manager, or the team"));
    m_internalEmail =
        field(QStringLiteral("internalEmail"), project.internalEmail(), QStringLiteral("lead@yourcompany.example"));
    layout->addWidget(
        recipientBox(QStringLiteral("Internal"), QStringLiteral("lock"),
                     {{QStringLiteral("Name"), m_internalName}, {QStringLiteral("Email"), m_internalEmail}}));
    layout->addWidget(secondaryLabel(
        QStringLiteral("Internal reports show blockers, ticket titles and people. They are addressed and emailed only "
                       "to this recipient, never to the client, and it cannot be the client's address."),
        TextStyle::caption));

    m_errorLabel = new WrappingLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorMessage"));
    setTextColour(m_errorLabel, problemColour());
    // A hidden widget takes no room in a layout, so the height fixed below leaves the label out
    // until save() shows it.
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_save = defaultButton(QStringLiteral("Save"));
    layout->addLayout(buttonRow({}, {m_cancel, m_save}));

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ProjectSetupSheet::save);

    setFixedWidth(500);
    // Taken after the last row is in the layout; a row added below this line would not be counted.
    setFixedHeight(sizeHint().height());
    m_clientName->setFocus();
}

void ProjectSetupSheet::save()
{
    // With the project gone there is nothing to write to, so the sheet closes as Cancel does,
    // without a message.
    Project* project = m_context.object<Project>(m_projectID);
    if (!project) {
        reject();
        return;
    }
    // A text coming back means the update did not go through; none means it did.
    if (std::optional<QString> refusal = refusalOf([&] {
            // Each field is paired with the project's text as it is at Save, not as it was at
            // opening. Passing the field's text alone would write a text that is shown cut back in
            // its cut form.
            const auto stored = [](const QLineEdit* field, const QString& text) {
                return Text::storedFromShown(field->text(), text);
            };
            BoardService(m_context).updateSetup(
                *project, stored(m_clientName, project->clientName()),
                stored(m_clientCompany, project->clientCompany()), stored(m_clientEmail, project->clientEmail()),
                stored(m_internalName, project->internalName()), stored(m_internalEmail, project->internalEmail()));
        })) {
        // A failed save has put the context back at its saved state, so none
        // of the refused values reaches a later save or a report's address.
        m_errorMessage = std::move(refusal);
        // Read from the member, because the refusal was moved into it just above.
        m_errorLabel->setText(*m_errorMessage);
        m_errorLabel->show();
        // The hint now counts the visible label. Without this the fixed height would squeeze the
        // rows together; a second refusal of another length is measured anew in the same way.
        setFixedHeight(sizeHint().height());
        return;
    }
    // Clears the refusal of an earlier try, so that errorMessage() holds none once a later Save
    // succeeds.
    m_errorMessage.reset();
    accept();
}
