// The main dialog of Sarvel: edits `params` of the current filter and answers whether the
// user confirmed them with OK.
#pragma once

bool ShowSarvelDialog();
