#pragma once

#include "window/MainPage.h"

// The main page that the program starts with: it also takes the photos that
// the first window's drop area delivers.
class ProductMainPage : public MainPage {
    Q_OBJECT
public:
    explicit ProductMainPage(QWidget* parent = nullptr);

public slots:
    void slotProductFilesDropped(const QList<QUrl>& urls);
};
