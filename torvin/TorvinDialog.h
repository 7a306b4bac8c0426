// The main dialog of Torvin: edits `params` of the current filter, offering the swatch files
// that palette discovery found, and answers whether the user confirmed with OK. Saving the
// settings is the parameters step's business.
#pragma once

bool ShowTorvinDialog();
