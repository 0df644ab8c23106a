#pragma once

#include <QDialog>

namespace QMWidgets {

// Asks the user to share the application: a message, the share buttons and Close.
class TellDialog : public QDialog {
    Q_OBJECT
public:
    explicit TellDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets
