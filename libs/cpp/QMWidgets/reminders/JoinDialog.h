#pragma once

#include <QDialog>

namespace QMWidgets {

// Invites the user to follow the maker: the follow widget and Close.
class JoinDialog : public QDialog {
    Q_OBJECT
public:
    explicit JoinDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets
