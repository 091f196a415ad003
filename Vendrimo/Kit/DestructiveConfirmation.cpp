/*
 * Builds and opens a message box that asks before something is deleted, and reports a yes through
 * a callback. The function returns while the box is still open. The answer comes later, when the
 * finished handler compares the clicked button with the destructive one.
 */
#include "Kit/DestructiveConfirmation.h"

#include "Kit/FocusReturn.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox* openDestructiveConfirmation(QWidget* host, const QString& title, const QString& message,
                                         const QString& actionText, std::function<void()> onConfirm)
{
    auto* box = new QMessageBox(host);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    // The box frees itself on closing, so a returned pointer that is kept beyond that dangles.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    returnFocusOnClose(*box);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    box->setIconPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), QColor(0xF5, 0x9E, 0x0B), 48,
                                    box->devicePixelRatioF()));
    QPushButton* remove = box->addButton(literalButtonText(actionText), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    styleAsDestructive(remove);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setIcon(QIcon());
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // With the box as context the connection ends when it does. An empty onConfirm is skipped,
    // since calling an empty std::function throws.
    QObject::connect(box, &QMessageBox::finished, box, [box, remove, onConfirm = std::move(onConfirm)] {
        if (box->clickedButton() == remove && onConfirm)
            onConfirm();
    });
    box->open();
    return box;
}
