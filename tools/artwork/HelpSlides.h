#pragma once

#include "Canvas.h"

// The eleven introduction slides in English, German and Russian
// ("Resources/GW1_en.jpeg" ... "Resources/GW11_ru.jpeg").
void makeHelpSlides(const Output& out);
