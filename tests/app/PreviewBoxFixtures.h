// What the tests of the photo preview boxes share: the pointer over a box,
// and the box's "N of M" counter.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace PreviewBoxFixtures {

// The pointer entering (`in`) or leaving the box: the counter and the step
// buttons show only while it is over the box.
inline void hover(QWidget* box, bool in)
{
    QEvent event(in ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(box, &event);
}

// The box's label whose text says "N of M", or null.
inline QLabel* counterOf(QWidget* box)
{
    const auto labels = box->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->text().contains(QLatin1String(" of ")))
            return label;
    }
    return nullptr;
}

} // namespace PreviewBoxFixtures
