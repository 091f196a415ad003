#include "RealInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

constexpr std::uint32_t keysymReturn = 0xff0d;
constexpr std::uint32_t keysymKeypadEnter = 0xff8d;
constexpr std::uint32_t keysymTab = 0xff09;
constexpr std::uint32_t keysymEscape = 0xff1b;
constexpr std::uint32_t keysymShift = 0xffe1;
constexpr std::uint32_t keysymControl = 0xffe3;
constexpr std::uint32_t keysymSpace = 0x20;
constexpr std::uint8_t leftButton = 1;

// Counts the events of one type that reach the application from the window
// system, for as long as it lives.
class DeliveryCounter final : public QObject {
public:
    // `shortcutType` counts too: a key that a shortcut takes never reaches the
    // window as a key press, Qt hands it to the shortcut instead.
    explicit DeliveryCounter(int type, int shortcutType = QEvent::None) : m_type(type), m_shortcutType(shortcutType)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counted where it reaches the window, once, not again at each widget
        // it passes on its way to the focus or up to a parent.
        if ((event->type() == m_type && event->spontaneous() && watched->isWindowType())
            || (m_shortcutType != QEvent::None && event->type() == m_shortcutType))
            ++m_count;
        return false;
    }

private:
    int m_type;
    int m_shortcutType;
    int m_count = 0;
};

// Whether the application receives `count` presses. Their releases are
// waited for too, but may never come: a key or click that opens a modal
// window has its release dropped by Qt on the window it blocks. The bounds
// only end a wait for input that was lost; a busy machine may take seconds to
// hand on what was sent.
bool waitForDelivery(const DeliveryCounter& pressed, const DeliveryCounter& released, int count)
{
    if (!QTest::qWaitFor([&] { return pressed.count() >= count; }, 30000))
        return false;
    (void)QTest::qWaitFor([&] { return released.count() >= count; }, 1000);
    return true;
}

} // namespace

RealInput::RealInput()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    m_firstCode = setup->min_keycode;
    const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* mapping =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, m_firstCode, count), nullptr);
    if (!mapping) {
        xcb_disconnect(connection);
        return;
    }
    m_symsPerCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);
    m_connection = connection;
}

RealInput::~RealInput()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

RealInput::KeyStroke RealInput::strokeFor(std::uint32_t keysym) const
{
    if (m_symsPerCode == 0)
        return {};
    // Unshifted first: a layout lists a key's plain symbol before its shifted one.
    for (int level = 0; level < std::min(m_symsPerCode, 2); ++level) {
        for (std::size_t at = std::size_t(level); at < m_syms.size(); at += std::size_t(m_symsPerCode)) {
            if (m_syms[at] == keysym)
                return {std::uint8_t(m_firstCode + at / std::size_t(m_symsPerCode)), level == 1};
        }
    }
    return {};
}

void RealInput::awaitKeyboardOfActiveWindow()
{
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    const auto target = xcb_window_t(active->winId());
    // Qt may call a window active a moment before the window manager has
    // moved the server's keyboard over to it (from a dialog just closed to
    // the window beneath); a key sent in that moment goes to the window
    // before. A key a user types lands once the handover is done.
    (void)QTest::qWaitFor(
        [&] {
            xcb_get_input_focus_reply_t* focus =
                xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
            const bool there = focus && focus->focus == target;
            std::free(focus);
            return there;
        },
        2000);
}

bool RealInput::stroke(KeyStroke keyStroke)
{
    if (!m_connection || keyStroke.code == 0)
        return false;
    awaitKeyboardOfActiveWindow();
    // The modifiers held around the key, each a press and release of its own.
    std::vector<std::uint8_t> held;
    if (keyStroke.controlled)
        held.push_back(strokeFor(keysymControl).code);
    if (keyStroke.shifted)
        held.push_back(strokeFor(keysymShift).code);
    DeliveryCounter pressed(QEvent::KeyPress, QEvent::Shortcut);
    DeliveryCounter released(QEvent::KeyRelease);
    for (std::uint8_t modifier : held)
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keyStroke.code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keyStroke.code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
    return waitForDelivery(pressed, released, 1 + int(held.size()));
}

bool RealInput::key(int qtKey)
{
    std::uint32_t keysym = 0;
    switch (qtKey) {
    case Qt::Key_Return:
        keysym = keysymReturn;
        break;
    case Qt::Key_Enter:
        keysym = keysymKeypadEnter;
        break;
    case Qt::Key_Tab:
        keysym = keysymTab;
        break;
    case Qt::Key_Escape:
        keysym = keysymEscape;
        break;
    case Qt::Key_Space:
        keysym = keysymSpace;
        break;
    default:
        return false;
    }
    return stroke(strokeFor(keysym));
}

bool RealInput::type(const QString& text)
{
    for (const QChar c : text) {
        // Printable ASCII is its own keysym.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || !stroke(strokeFor(c.unicode())))
            return false;
    }
    return true;
}

bool RealInput::control(QChar key)
{
    if (key.unicode() < 0x20 || key.unicode() > 0x7e)
        return false;
    KeyStroke keyStroke = strokeFor(key.unicode());
    keyStroke.controlled = true;
    return stroke(keyStroke);
}

bool RealInput::click(const QWidget& widget, QPoint at)
{
    if (!m_connection)
        return false;
    const QPoint inWidget = at == QPoint(-1, -1) ? widget.rect().center() : at;
    if (!pointAt(widget, inWidget))
        return false;
    DeliveryCounter pressed(QEvent::MouseButtonPress);
    DeliveryCounter released(QEvent::MouseButtonRelease);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, leftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, leftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
    return waitForDelivery(pressed, released, 1);
}

bool RealInput::pointAt(const QWidget& widget, QPoint at)
{
    const auto target = xcb_window_t(widget.window()->winId());
    const QPoint inWindow = widget.mapTo(widget.window(), at);
    // A sheet is active as soon as the window manager gives it the keyboard,
    // which may be before it has framed and placed it (on a busy machine,
    // long before): a click sent then lands where Qt has not drawn the sheet
    // yet, on the window beneath, which the sheet blocks. A user clicks what
    // is on the screen; so does this, once the server has the sheet there.
    return QTest::qWaitFor(
        [&] {
            const QPoint global = widget.mapToGlobal(at);
            xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(global.x()),
                                std::int16_t(global.y()), 0);
            sync();
            // The innermost window under the pointer, and where in it.
            xcb_window_t under = m_root;
            QPoint there;
            for (;;) {
                xcb_query_pointer_reply_t* pointer =
                    xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, under), nullptr);
                if (!pointer)
                    return false;
                const xcb_window_t child = pointer->child;
                there = QPoint(pointer->win_x, pointer->win_y);
                std::free(pointer);
                if (child == XCB_NONE)
                    break;
                under = child;
            }
            return under == target && there == inWindow;
        },
        10000);
}

void RealInput::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
