#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QWidget>

namespace QMWidgets {

// One page of a settings dialog: applies its own choices and writes them into,
// and reads them back from, one XML element whose tag is pageName(). Pages
// check what they read: a settings file comes from the user.
class SettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWidget(QWidget* parent = nullptr);

    virtual void load(const QDomNode& element) = 0;
    virtual QDomElement save(QDomDocument& document) = 0;
    virtual QString pageName() const = 0;

public slots:
    virtual void slotApply();
};

} // namespace QMWidgets
