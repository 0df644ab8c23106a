#pragma once

#include "BaseNode.h"

class QPushButton;

// Flips the photo left to right, top to bottom, or both.
class MRRNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Mirror";

    explicit MRRNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    void process(QImage& image) override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

private:
    // Flips about the vertical axis (key "Horizontal").
    QPushButton* mirrorVButton;
    // Flips about the horizontal axis (key "Vertical").
    QPushButton* mirrorHButton;
};
