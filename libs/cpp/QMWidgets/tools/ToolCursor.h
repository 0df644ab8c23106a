#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace QMWidgets {

// A tool's cursor for the whole application: one entry of its own on the
// override-cursor stack, changed in place as often as the tool likes and
// taken off again on release (at the latest when the holder goes), so the
// stack never grows and the host gets its own cursors back.
class ToolCursor {
public:
    ToolCursor() = default;
    ToolCursor(const ToolCursor&) = delete;
    ToolCursor& operator=(const ToolCursor&) = delete;
    ~ToolCursor() { release(); }

    void set(const QCursor& cursor)
    {
        if (m_pushed) {
            QGuiApplication::changeOverrideCursor(cursor);
        } else {
            QGuiApplication::setOverrideCursor(cursor);
            m_pushed = true;
        }
    }

    void release()
    {
        if (m_pushed) {
            QGuiApplication::restoreOverrideCursor();
            m_pushed = false;
        }
    }

private:
    bool m_pushed = false;
};

} // namespace QMWidgets
