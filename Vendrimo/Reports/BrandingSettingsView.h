#pragma once

#include "Kit/WrappingLabel.h"
#include "Reports/ReportBranding.h"

#include <QWidget>

#include <functional>
#include <optional>

class ErrorAlert;
class QLabel;
class QLineEdit;
class QPushButton;
class LogoPreview;

// The report branding form: name, business, contact line and logo. Every edit
// is stored at once; the form writes only the field its user changed, so two
// open forms never put back each other's older values. An edit that could not
// be stored stays in the form, and its error alert says why.
class BrandingSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit BrandingSettingsView(std::function<void()> onChange = {}, QWidget* parent = nullptr);

    const ReportBranding& branding() const { return m_branding; }
    const std::optional<QString>& problem() const { return m_problem; }

    // Takes the picked image file as the new logo, or shows why it cannot.
    void importLogo(const QString& path);
    // Shows the image open panel.
    void chooseLogo();
    void removeLogo();

    static const QString unreadableImage;

    QLineEdit* preparedByField() const { return m_preparedBy; }
    QLineEdit* organisationField() const { return m_organisation; }
    QLineEdit* contactField() const { return m_contact; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* removeButton() const { return m_remove; }
    WrappingLabel* problemLabel() const { return m_problemLabel; }
    LogoPreview* preview() const { return m_preview; }
    ErrorAlert* errorAlert() const { return m_errorAlert; }

private:
    void edit(const std::function<void(ReportBranding&)>& change);
    void showBranding();
    void setProblem(std::optional<QString> problem);

    std::function<void()> m_onChange;
    ReportBranding m_branding;
    std::optional<QString> m_problem;
    QLineEdit* m_preparedBy = nullptr;
    QLineEdit* m_organisation = nullptr;
    QLineEdit* m_contact = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    WrappingLabel* m_problemLabel = nullptr;
    LogoPreview* m_preview = nullptr;
    ErrorAlert* m_errorAlert = nullptr;
};

// The logo on a white rounded card, or "No logo" in an empty outline.
class LogoPreview : public QWidget {
    Q_OBJECT
public:
    explicit LogoPreview(QWidget* parent = nullptr);
    void setLogo(const std::optional<QByteArray>& png);
    bool showsImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The settings window: the branding form and nothing else.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
    BrandingSettingsView* form() const { return m_form; }

private:
    BrandingSettingsView* m_form;
};
