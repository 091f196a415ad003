#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;
struct xcb_connection_t;

// Keys and clicks made by the X server's test extension, as a keyboard and a
// mouse make them: a key goes to the window that the window manager gave the
// focus, and within it to Qt's focus widget; a click goes to whatever lies
// under the pointer. Each call waits until the application has received what
// it sent (the press and release of the key or button; only the press where
// it opens a modal window), so a test reads the outcome next. On the xcb
// platform only, over a connection of its own.
class RealInput {
public:
    RealInput();
    ~RealInput();
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // One press and release of Return, Enter, Tab, Space or Escape; false
    // when the application did not receive it.
    bool key(int qtKey);
    // Printable ASCII, a key at a time, Shift held where the layout needs it.
    bool type(const QString& text);
    // A printable ASCII key with Control held, as a shortcut is typed.
    bool control(QChar key);
    // A click of the left button at `at` in `widget`'s coordinates (its
    // middle by default), once the window it is in lies there on the screen,
    // over every other.
    bool click(const QWidget& widget, QPoint at = QPoint(-1, -1));

private:
    struct KeyStroke {
        std::uint8_t code = 0;
        bool shifted = false;
        bool controlled = false;
    };
    // The key that writes `keysym`, or none (code 0).
    KeyStroke strokeFor(std::uint32_t keysym) const;
    bool stroke(KeyStroke keyStroke);
    // Moves the pointer over `at` in `widget`, once the server has its window
    // there; false when it never has.
    bool pointAt(const QWidget& widget, QPoint at);
    // Sends what is queued and waits until the server has handled it.
    void sync();
    // Waits a little, if need be, until the server gives its keyboard to the
    // window Qt calls active.
    void awaitKeyboardOfActiveWindow();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_firstCode = 0;
    int m_symsPerCode = 0;
    // The keysyms of every key code from the first, in groups of m_symsPerCode.
    std::vector<std::uint32_t> m_syms;
};
