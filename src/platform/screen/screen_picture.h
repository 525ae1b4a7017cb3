// The emulated graphics screen as the picture makers take it: its size, the
// colour index of each pixel and the colours shown, or red, green and blue.
#pragma once

#include "platform/machine/adapter.h"
#include "render/indexed_picture.h"

namespace imglook {

ScreenPicture CurrentPicture(const DisplayAdapter& a);

}  // namespace imglook
