#include "Kit/Sheet.h"

#include "Kit/ErrorAlert.h"

Sheet::Sheet(QWidget* parent) : QDialog(parent), m_errorAlert(new ErrorAlert(this))
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
}
