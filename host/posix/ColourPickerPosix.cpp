/*
 * Has no system colour dialog, so every pick fails and the colour is left unchanged.
 */
#include "host/ColourPicker.h"

namespace pihost {

bool PickSystemColour(Components&) { return false; }

} // namespace pihost
