#pragma once

#include "BaseNode.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace QMWidgets {
class ComboSlider;
}

// Scales the photo by percentages, into a pixel box keeping its
// proportions, or to an exact pixel size.
class RSZNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Resize";

    enum Mode { Percentage = 0, MaximumPixels = 1, Pixels = 2 };

    explicit RSZNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    // `values` holds width, height and mode. In the preview the pixel box
    // modes are skipped and an exact pixel size is capped at 700 pixels; a
    // preview image then states in "OrigSize" the size the export gives the
    // full-size photo. The result replaces the argument.
    static QImage resizeImage(QImage& image, const QVector<int>& values, bool keepAspect, bool preview);

private slots:
    void slotKeepAspectClicked(bool checked);
    void slotComboItemChanged(int index);
    void slotParametersChangedInternal();

private:
    QComboBox* modeBox;
    QMWidgets::ComboSlider* widthSlider;
    QMWidgets::ComboSlider* heightSlider;
    QCheckBox* keepAspectBox;
    QLabel* keepAspectLabel;

    int currentMode() const;
};
