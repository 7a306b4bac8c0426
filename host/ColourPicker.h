// The system's colour picker: the common colour dialog on Windows; elsewhere there is
// none and the picker answers "cancelled".
#pragma once

#include "ColourSpaces.h"

namespace pihost {

// Starts from the RGB colour in `rgb` and leaves the chosen one there; false when cancelled.
bool PickSystemColour(Components& rgb);

} // namespace pihost
