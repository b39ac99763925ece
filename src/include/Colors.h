// The colours of the system's look, all opaque.
#ifndef PTV_COLORS_H
#define PTV_COLORS_H

#include <GraphicsDefs.h>

const rgb_color BeBackgroundGrey = {216, 216, 216, 255};
const rgb_color BeInactiveControlGrey = {240, 240, 240, 255};
const rgb_color BeButtonGrey = {232, 232, 232, 255};
const rgb_color BeShadow = {152, 152, 152, 255};
const rgb_color White = {255, 255, 255, 255};
const rgb_color Black = {0, 0, 0, 255};

#endif
