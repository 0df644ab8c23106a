#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace QMWidgets {
class ColorWidget;
class ComboSlider;
} // namespace QMWidgets

// How the export writes its files. The values live in the settings store;
// the static readers give every other part the stored value or the default,
// unchecked.
class AppSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppSettingsDialog(QWidget* parent = nullptr);

    static bool openLocation();
    static QString format();
    static int quality();
    static bool rename();
    static QString newName();
    static int numbers();
    static QColor background();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void slotSaveSettings();
    void slotLoadSettings();
    void slotFormatChanged();

private:
    QCheckBox* openLocationBox;
    QComboBox* formatCombo;
    QMWidgets::ComboSlider* qualitySlider;
    QMWidgets::ColorWidget* backgroundSwatch;
    QLineEdit* newNameEdit;
    QGroupBox* renameGroup;
    QComboBox* numbersCombo;
    QLabel* qualityLabel;
    QLabel* backgroundLabel;
};
