#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// The close button of a window that a sheet blocks: Qt drops the window
// manager's request unseen, so the window could not be closed while a sheet
// was open. This filter hears the request first (under X11) and closes the
// window as the application does, which closes its sheets first. Elsewhere it
// does nothing.
class BlockedWindowClose : public QAbstractNativeEventFilter {
public:
    explicit BlockedWindowClose(QWidget& window);
    ~BlockedWindowClose() override;
    BlockedWindowClose(const BlockedWindowClose&) = delete;
    BlockedWindowClose& operator=(const BlockedWindowClose&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_deleteWindow = 0;
};
