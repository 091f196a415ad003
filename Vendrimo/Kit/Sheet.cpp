/*
 * Sets up, in the constructor, the behaviour that derived dialogs share.
 */
#include "Kit/Sheet.h"

#include "Kit/ErrorAlert.h"
#include "Kit/FocusReturn.h"

Sheet::Sheet(QWidget* parent, Qt::WindowModality modality) : QDialog(parent), m_errorAlert(new ErrorAlert(this))
{
    setWindowModality(modality);
    // Closing deletes the object, so a sheet must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    returnFocusOnClose(*this);
}
