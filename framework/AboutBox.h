// The About box both modules show for the host's about step: the current filter's product
// name, version text and legal notice, and a button to the maker's home page.
#pragma once

// Shows the box over the about record's window and returns when it is closed.
void ShowAboutBox();
