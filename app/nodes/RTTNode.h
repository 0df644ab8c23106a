#pragma once

#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

class QPushButton;

// Turns the photo by quarter turns.
class RTTNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "Rotate";

    explicit RTTNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);
    // The size the step gives an image of `input` and what it holds on the
    // way, before any pixel is decoded.
    static StepFootprint footprint(const QSize& input, const QString& parametersXml);

    // 90 or -270 turn a quarter clockwise, 180 or -180 half, 270 or -90 a
    // quarter counter-clockwise; any other angle leaves the image as it is.
    // The result replaces the argument.
    static QImage rotateImage(QImage& image, int angle);

    struct Settings {
        static constexpr const char* AngleKey = "Angle";
        // Any integer is taken as it is; angles that are no quarter turn
        // rotate nothing.
        int angle = 0;

        static Settings pageDefaults() { return { 90 }; }
        static Settings batchDefaults() { return { 0 }; }
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const { return current; }

private slots:
    void slotRightClicked();
    void slotLeftClicked();

private:
    Settings current = Settings::pageDefaults();
    QPushButton* rightButton;
    QPushButton* leftButton;
};
