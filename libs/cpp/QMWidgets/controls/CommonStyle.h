#pragma once

#include <QObject>
#include <QString>

namespace QMWidgets {

// Hands out a style sheet; subclasses return theirs, the base none.
class CommonStyle : public QObject {
    Q_OBJECT
public:
    explicit CommonStyle(QObject* parent = nullptr);

    virtual QString styleSheet() const;
};

} // namespace QMWidgets
