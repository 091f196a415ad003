#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "Reports/ReportBranding.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LogoPreview;

// The report branding form: name, business, contact line and logo. Every edit
// is stored at once; the form writes only the field its user changed, so two
// open forms never put back each other's older values.
class BrandingSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit BrandingSettingsView(std::function<void()> onChange = {}, QWidget* parent = nullptr);

    const ReportBranding& branding() const { return branding_; }
    const std::optional<QString>& problem() const { return problem_; }

    // Takes the picked image file as the new logo, or shows why it cannot.
    void importLogo(const QString& path);
    // Shows the image open panel.
    void chooseLogo();
    void removeLogo();

    static const QString unreadableImage;

    QLineEdit* preparedByField() const { return preparedBy_; }
    QLineEdit* organisationField() const { return organisation_; }
    QLineEdit* contactField() const { return contact_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* removeButton() const { return remove_; }
    QLabel* problemLabel() const { return problemLabel_; }
    LogoPreview* preview() const { return preview_; }

private:
    void edit(const std::function<void(ReportBranding&)>& change);
    void showBranding();
    void setProblem(std::optional<QString> problem);

    std::function<void()> onChange_;
    ReportBranding branding_;
    std::optional<QString> problem_;
    QLineEdit* preparedBy_ = nullptr;
    QLineEdit* organisation_ = nullptr;
    QLineEdit* contact_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    LogoPreview* preview_ = nullptr;
};

// The logo on a white rounded card, or "No logo" in an empty outline.
class LogoPreview : public QWidget {
    Q_OBJECT
public:
    explicit LogoPreview(QWidget* parent = nullptr);
    void setLogo(const std::optional<QByteArray>& png);
    bool showsImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// The settings window: the branding form and nothing else.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
    BrandingSettingsView* form() const { return form_; }

private:
    BrandingSettingsView* form_;
};
