/*
 * Listens to raw X11 events for the window manager's close request and, while a modal widget is
 * active, closes the window in Qt's place. The constructor looks up the two atoms that identify
 * such a request and installs the filter only if both exist.
 */
#include "App/BlockedWindowClose.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QMetaObject>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

std::uint32_t internedAtom(xcb_connection_t* connection, const QByteArray& name)
{
    // The 1 means "only if it exists": an unknown name yields atom 0 and is not created.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

BlockedWindowClose::BlockedWindowClose(QWidget& window) : m_window(&window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_protocols = internedAtom(x11->connection(), QByteArrayLiteral("WM_PROTOCOLS"));
    m_deleteWindow = internedAtom(x11->connection(), QByteArrayLiteral("WM_DELETE_WINDOW"));
    if (m_protocols && m_deleteWindow)
        qApp->installNativeEventFilter(this);
}

BlockedWindowClose::~BlockedWindowClose()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool BlockedWindowClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as these requests are, so it is masked off
    // before comparing.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (request->type != m_protocols || request->data.data32[0] != m_deleteWindow
        || request->window != m_window->internalWinId())
        return false;
    // Without a sheet, Qt delivers the request itself.
    if (!QApplication::activeModalWidget())
        return false;
    // Queued, so the close runs from the event loop and not inside this filter.
    QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    // True keeps Qt from handling the same request again.
    return true;
}
