#pragma once

#include "nodes/BaseNode.h"
#include "nodes/Parameters.h"

class QComboBox;

// Exchanges two colour channels.
class RGBNode : public BaseNode {
    Q_OBJECT
public:
    static constexpr const char* OperationName = "RGB-Order";

    explicit RGBNode(QWidget* parent = nullptr);

    void loadParameters(const QDomNode& parameters) override;
    void saveParameters(QDomElement& parameters, QDomDocument document) const override;
    Operation operation() const override;

    static QImage processXml(const QImage& image, const QString& parametersXml);

    struct Settings {
        static constexpr const char* ModeKey = "Mode";
        int mode = 0; // -1: the list has no selection

        static Settings pageDefaults() { return { 0 }; }
        static Settings batchDefaults() { return { 0 }; }
        static Settings read(const Parameters& parameters, Settings start);
        void write(QDomElement& parameters, QDomDocument document) const;
        static QImage apply(const QImage& image, const Settings& settings);
    };
    Settings settings() const;

    // 0 swaps red and blue, 1 red and green, 2 green and blue; any other
    // mode leaves the image as it is. The result replaces the argument.
    static QImage swapChannels(QImage& image, int mode);

private:
    QComboBox* modeBox;
};
