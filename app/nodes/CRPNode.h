#pragma once

#include "BaseNode.h"

#include <QVector>

class QComboBox;

namespace QMWidgets {
class ComboSlider;
}

// Cuts margins off the four sides, in percent of the photo's size or in
// pixels of the full-size photo.
class CRPNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Crop";

    explicit CRPNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    // `margins` holds left, right, top and bottom. Percentages are taken of
    // the width (left, right) and the height (top, bottom). Pixel margins
    // are scaled by the image's width over the "OrigSize" width when the
    // image is a downscaled preview. Margins that meet or overlap leave an
    // empty image.
    static QImage cropImage(const QImage& image, const QVector<int>& margins, bool percent);

private slots:
    void slotModeChanged(int index);

private:
    QComboBox* modeBox;
    QMWidgets::ComboSlider* leftSlider;
    QMWidgets::ComboSlider* rightSlider;
    QMWidgets::ComboSlider* topSlider;
    QMWidgets::ComboSlider* bottomSlider;

    QVector<QMWidgets::ComboSlider*> marginSliders() const;
    void setUnits(bool percent);
};
