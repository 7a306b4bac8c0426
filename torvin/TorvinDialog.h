// The main dialog of Torvin: edits `params` of the current filter and answers whether the
// user confirmed them with OK.
#pragma once

bool ShowTorvinDialog();
